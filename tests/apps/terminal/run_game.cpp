// Child-process runner for the executable tests.
#include "apps/terminal/run_game.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

void must(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

void set_nonblocking(int fd) {
    must(fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) == 0, "fcntl");
}

// Waits (a few seconds at most) until `pid` is blocked reading its standard input: a
// terminal that hangs up under a waiting read fails it with EIO, where one that hangs up
// before the read begins ends it as an end of input.
void wait_until_reading(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
    for (int tries = 0; tries < 300; ++tries) {
        std::ifstream in(path);
        std::string number, fd;
        in >> number >> fd;
        if (number == "0" && fd == "0x0") return;  // read(0, ...) on x86-64
        usleep(10000);
    }
}

}  // namespace

RunResult run_game(const std::string& input, const RunOptions& options) {
    signal(SIGPIPE, SIG_IGN);  // a game that stops reading must not end the test
    int in_pipe[2], out_pipe[2], err_pipe[2];
    must(pipe(in_pipe) == 0 && pipe(out_pipe) == 0 && pipe(err_pipe) == 0, "pipe");
    // A terminal's other end, closed once the game runs: its reads then fail with EIO.
    int terminal = -1;
    int terminal_end = -1;  // the game's end, open before the other end closes
    if (options.stdin_mode == StdinMode::HungUpTerminal) {
        terminal = posix_openpt(O_RDWR | O_NOCTTY);
        must(terminal >= 0 && grantpt(terminal) == 0 && unlockpt(terminal) == 0, "openpt");
        terminal_end = open(ptsname(terminal), O_RDWR | O_NOCTTY);
        must(terminal_end >= 0, "open the terminal");
    }
    // This process's memory, which lives as long as the game runs: its first page is never
    // mapped, so every read of it from the start fails with EIO.
    int failing = -1;
    if (options.stdin_mode == StdinMode::FailingFile) {
        failing = open("/proc/self/mem", O_RDONLY);
        must(failing >= 0, "open /proc/self/mem");
    }

    if (options.nonblocking) {  // the game's ends, which the game's copies share
        set_nonblocking(in_pipe[0]);
        set_nonblocking(out_pipe[1]);
    }

    const pid_t pid = fork();
    must(pid >= 0, "fork");
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);  // as a console program starts, whatever the runner did
        switch (options.stdin_mode) {
            case StdinMode::Data:
                dup2(in_pipe[0], 0);
                break;
            case StdinMode::Closed:
                close(0);
                break;
            case StdinMode::WriteOnly:
                dup2(in_pipe[1], 0);
                break;  // reading it fails
            case StdinMode::Directory: {
                const int directory = open("/", O_RDONLY | O_DIRECTORY);
                if (directory < 0) _exit(126);
                dup2(directory, 0);
                close(directory);
                break;
            }
            case StdinMode::HungUpTerminal:
                dup2(terminal_end, 0);
                close(terminal_end);
                close(terminal);
                break;
            case StdinMode::FailingFile:
                dup2(failing, 0);
                close(failing);
                break;
        }
        if (options.hangups_ignored) signal(SIGHUP, SIG_IGN);  // kept across exec
        if (options.stdout_mode == StdoutMode::DevFull) {
            const int full = open("/dev/full", O_WRONLY);
            if (full < 0) _exit(126);
            dup2(full, 1);
            close(full);
        } else {
            dup2(out_pipe[1], 1);
        }
        dup2(err_pipe[1], 2);
        for (int fd :
             {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
            close(fd);
        }
        std::vector<char*> argv = {const_cast<char*>("quorvantix")};
        for (const std::string& a : options.arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(QUORVANTIX_BINARY, argv.data());
        _exit(127);
    }

    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (terminal_end >= 0) close(terminal_end);  // the game's end is the game's alone
    if (failing >= 0) close(failing);
    int to_child = in_pipe[1];
    if (options.stdin_mode != StdinMode::Data) {
        close(to_child);
        to_child = -1;
    }
    int from_child = out_pipe[0];
    if (options.stdout_mode == StdoutMode::ClosedPipe) {
        close(from_child);
        from_child = -1;
    }
    int errors = err_pipe[0];
    if (to_child >= 0) set_nonblocking(to_child);

    RunResult result;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
    std::string pending = options.generate ? std::string() : input;
    bool more = static_cast<bool>(options.generate);
    std::size_t sent = 0;
    char buffer[65536];
    while (from_child >= 0 || errors >= 0 || to_child >= 0) {
        if (to_child >= 0 && sent == pending.size()) {
            pending.clear();
            sent = 0;
            if (more) more = options.generate(pending);
            if (pending.empty()) {
                if (!more) {
                    close(to_child);  // the end of the game's input
                    to_child = -1;
                }
                continue;
            }
        }
        pollfd fds[3];
        int n = 0;
        if (to_child >= 0) fds[n++] = {to_child, POLLOUT, 0};
        if (from_child >= 0) fds[n++] = {from_child, POLLIN, 0};
        if (errors >= 0) fds[n++] = {errors, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            kill(pid, SIGKILL);
            result.timed_out = true;
            break;
        }
        const int ready = poll(fds, static_cast<nfds_t>(n), static_cast<int>(left));
        if (ready < 0) {
            if (errno == EINTR) continue;
            must(false, "poll");
        }
        for (int k = 0; k < n; ++k) {
            if (fds[k].revents == 0) continue;
            const int fd = fds[k].fd;
            if (fd == to_child) {
                const ssize_t w = write(fd, pending.data() + sent, pending.size() - sent);
                if (w > 0) {
                    sent += static_cast<std::size_t>(w);
                } else if (w < 0 && errno != EAGAIN) {  // the game stopped reading
                    close(to_child);
                    to_child = -1;
                }
            } else {
                std::size_t room = sizeof buffer;
                if (options.slow_reader && fd == from_child) {
                    usleep(1000);
                    room = 4096;
                }
                const ssize_t r = read(fd, buffer, room);
                if (r > 0) {
                    (fd == from_child ? result.out : result.err)
                        .append(buffer, static_cast<std::size_t>(r));
                    // The terminal hangs up once the game waits at its first prompt.
                    if (terminal >= 0 && fd == from_child && result.out.back() == '>') {
                        wait_until_reading(pid);
                        close(terminal);
                        terminal = -1;
                    }
                } else if (r == 0 || errno != EAGAIN) {
                    close(fd);
                    (fd == from_child ? from_child : errors) = -1;
                }
            }
        }
    }

    for (int fd : {to_child, from_child, errors, terminal}) {
        if (fd >= 0) close(fd);
    }
    int status = 0;
    rusage usage{};
    must(wait4(pid, &status, 0, &usage) == pid, "wait4");
    result.max_rss_kib = usage.ru_maxrss;
    if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}
