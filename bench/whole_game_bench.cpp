// Whole-program benchmark: a long deterministic mixed script through the real executable,
// its output through a pipe, against cat passing the same bytes through the same pipe.
//
// Usage: quorvantix_game_bench GAME [--against OLD_GAME] [--startup REFERENCE]
//                              [--commands N] [--repeat K]
//        quorvantix_game_bench --print-script [--commands N]
// With --against, an older build takes its turn between the game's and cat's, so that both
// builds are measured in the same run. With --startup, the game's start-up is measured
// against REFERENCE, a plain C program that writes the same start-up: 30 pairs of
// `printf 'q\n' | PROGRAM >/dev/null` taking turns, the medians compared. The last two lines
// printed are the start-up ratio and the ratio to cat.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A fixed xorshift stream, so every run plays the same script.
class Stream {
  public:
    // Three shift-and-xor steps on 32 bits, the high bits falling off. Each step can be undone, so
    // a nonzero state never becomes zero; a zero state would stay zero for good and give the same
    // word every time.
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // The result lies in 0 to n - 1, and n must not be zero.
    std::uint32_t below(std::uint32_t n) { return next() % n; }
    // The array is taken by reference so that its length N is deduced; a list can grow without a
    // count to keep in step. Each pick costs exactly one draw, whatever the length, so editing a
    // list changes the words taken from it but not the sequence of commands.
    template <std::size_t N>
    const char* pick(const char* const (&options)[N]) {
        return options[below(N)];
    }

  private:
    std::uint32_t state_ = 2463534242u;
};

const char* const GOODS[] = {"food", "tex",  "radio", "slaves", "liquor", "lux",
                             "narc", "comp", "mach",  "alloys", "fire",   "furs",
                             "min",  "gold", "plat",  "gem",    "alien"};
const char* const PLACES[] = {"la", "di", "le", "ze", "re", "ri", "or", "is", "ti", "so",
                              "en", "us", "at", "be", "ra", "an", "in", "ce", "ge", "xe",
                              "ma", "ar", "es", "bi", "qu", "ed", "ve", "on", "te", "er"};
const char* const AMOUNTS[] = {"1", "2", "3", "5", "8", "10", "20", "-1"};
const char* const FUEL[] = {"1", "2.5", "7", "0.3", "-1"};
const char* const ERRORS[] = {
    "xyz", "buy xyz 3", "sell", "jump qqq", "hold 1", "cash 0", "this line is far too long"};

// The mix of a trading bot: trades and reports most, travel often, a few errors.
std::string make_script(long commands) {
    // A fresh stream on each call, so a shorter script is the beginning of a longer one: the first
    // 1000 lines are the same whether 1000 or 1000000 are asked for.
    Stream s;
    std::string script = "rand\n";  // the game's own generator: every market is fixed
    // Counts from 1 because the "rand" line is the first command: 1000 commands give 999 lines
    // from the loop.
    for (long i = 1; i < commands; ++i) {
        // One draw from 0 to 99 chooses the command, and the limits below are cumulative, so a
        // command's share is the gap from the limit before: sell takes 15 to 26, which is 12 in
        // 100. Moving one limit changes the shares on both sides of it, and a branch that draws
        // more or fewer times shifts every line after it.
        const std::uint32_t r = s.below(100);
        std::string line;
        if (r < 15) {
            line = std::string("buy ") + s.pick(GOODS) + " " + s.pick(AMOUNTS);
        } else if (r < 27) {
            line = std::string("sell ") + s.pick(GOODS) + " " + s.pick(AMOUNTS);
        } else if (r < 39) {
            line = "mkt";
        } else if (r < 49) {
            line = "local";
        } else if (r < 57) {
            line = std::string("info ") + s.pick(PLACES);
        } else if (r < 69) {
            line = std::string("jump ") + s.pick(PLACES);
        } else if (r < 77) {
            line = std::string("sneak ") + s.pick(PLACES);
        } else if (r < 85) {
            line = std::string("fuel ") + s.pick(FUEL);
        } else if (r < 86) {
            line = "galhyp";
        } else if (r < 90) {
            line = std::string("hold ") + (s.below(2) ? "20" : "40");
        } else if (r < 93) {
            line = std::string("cash ") + (s.below(2) ? "50" : "200");
        } else if (r < 94) {
            line = "help";
        } else if (r < 97) {
            line = s.pick(ERRORS);
        } else {
            // The remaining 97 to 99: the short form of buy, with no amount.
            line = std::string("b ") + s.pick(GOODS);
        }
        script += line;
        script += '\n';
    }
    return script;
}

// What one child process did. The status stays -1 unless the child exited by itself, so a run
// ended by a signal can't pass for a success.
struct Run {
    double seconds = 0;
    std::uint64_t bytes = 0;
    long max_rss_kib = 0;
    int status = -1;
};

// Runs `argv` with stdin from `input_path`, stdout into a pipe that is drained here.
Run run_through_pipe(const std::vector<const char*>& argv, const char* input_path) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) std::exit(2);
    // The clock starts before fork, so the time includes creating the process and loading the
    // program, for the game and cat alike.
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(input_path, O_RDONLY);
        // _exit, not exit: the child holds a copy of the parent's stdio buffers and exit handlers,
        // which must not be flushed or run a second time.
        if (in < 0) _exit(126);
        dup2(in, 0);
        dup2(pipe_fds[1], 1);
        close(in);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        // The vector must end in a null pointer, which marks the end of the arguments. The p form
        // searches PATH, which is how plain "cat" is found.
        execvp(argv[0], const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    // The parent must give up its own write end before reading: end of file comes only when no
    // process holds one, so the loop below would otherwise wait for ever.
    close(pipe_fds[1]);
    Run run;
    // 128 KiB, static to keep it off the stack. The bytes are counted and then overwritten.
    static char buffer[1 << 17];
    for (;;) {
        const ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        run.bytes += static_cast<std::uint64_t>(got);
    }
    close(pipe_fds[0]);
    int status = 0;
    rusage usage{};
    // Waits only after the pipe is drained, since a child blocked on a full pipe would never exit.
    // wait4 gives the usage of this one child, where getrusage would give the largest peak among
    // all children waited for so far.
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.max_rss_kib = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

void write_file(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size()) std::exit(2);
    std::fclose(f);
}

// The game's output for `script_path`, kept in a file for cat to pass on.
void record_output(const char* game, const std::string& script_path, const std::string& out_path) {
    const std::string command =
        std::string("'") + game + "' < '" + script_path + "' > '" + out_path + "'";
    // A game that can't be started or exits with a failure ends the benchmark here, before
    // anything is timed.
    if (std::system(command.c_str()) != 0) std::exit(2);
}

// The wall time of `printf 'q\n' | PROGRAM >/dev/null`: a game quit at once.
double startup_seconds(const char* program) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) std::exit(2);
    // Two bytes fit in the pipe with nobody reading yet, so this doesn't block. The input and its
    // end are both in place before the clock starts, and the program never waits for them.
    if (write(pipe_fds[1], "q\n", 2) != 2) std::exit(2);
    close(pipe_fds[1]);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0) _exit(126);
        dup2(pipe_fds[0], 0);
        dup2(null, 1);
        close(pipe_fds[0]);
        close(null);
        // Unlike execvp above, execl doesn't search PATH: a name without a slash is looked for in
        // the current directory.
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe_fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::exit(2);
    return seconds;
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty. With 30
// values the result is the mean of the 15th and 16th in order.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Round 0 is always taken, because a default Run has 0 seconds and no real run could beat it. The
// whole Run is copied, so bytes, memory and status come from the same round as the time.
void keep_best(Run& best, const Run& run, int round) {
    if (round == 0 || run.seconds < best.seconds) best = run;
}

}  // namespace

int main(int argc, char** argv) {
    const char* game = nullptr;
    const char* old_game = nullptr;
    const char* reference = nullptr;
    long commands = 1000000;
    int repeat = 7;
    bool print_script = false;
    // A value is consumed with ++i, so that the loop doesn't go on to take it for the game's path.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--commands") == 0 && i + 1 < argc)
            commands = std::atol(argv[++i]);
        else if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc)
            repeat = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--against") == 0 && i + 1 < argc)
            old_game = argv[++i];
        else if (std::strcmp(argv[i], "--startup") == 0 && i + 1 < argc)
            reference = argv[++i];
        else if (std::strcmp(argv[i], "--print-script") == 0)
            print_script = true;
        else
            game = argv[i];
    }
    if (game == nullptr && !print_script) {
        std::fprintf(stderr,
                     "usage: %s GAME [--against OLD_GAME] [--startup REFERENCE] [--commands N]"
                     " [--repeat K]\n"
                     "       %s --print-script [--commands N]\n",
                     argv[0], argv[0]);
        return 2;
    }
    if (print_script) {
        const std::string script = make_script(commands);
        std::fwrite(script.data(), 1, script.size(), stdout);
        return 0;
    }

    // mkdtemp writes the final name over the X's, so this must be a writable array, and dir points
    // into it.
    char dir_template[] = "/tmp/quorvantix-bench-XXXXXX";
    const char* dir = mkdtemp(dir_template);
    if (dir == nullptr) return 2;
    const std::string script_path = std::string(dir) + "/script.txt";
    const std::string small_path = std::string(dir) + "/small.txt";
    const std::string output_path = std::string(dir) + "/output.txt";
    write_file(script_path, make_script(commands));
    // The same mix at a fixed, small length: its peak memory, printed beside the long script's,
    // shows whether memory grows with the input.
    write_file(small_path, make_script(1000));
    record_output(game, script_path, output_path);

    const Run small = run_through_pipe({game, nullptr}, small_path.c_str());
    // The game and cat take turns, so that both meet the machine in the same state; the
    // best of each is kept.
    Run game_run, old_run, cat_run;
    for (int round = 0; round < repeat; ++round) {
        keep_best(game_run, run_through_pipe({game, nullptr}, script_path.c_str()), round);
        if (old_game != nullptr) {
            keep_best(old_run, run_through_pipe({old_game, nullptr}, script_path.c_str()), round);
        }
        // cat reads the recorded file named in its arguments; /dev/null only fills the place of
        // the input.
        keep_best(cat_run, run_through_pipe({"cat", output_path.c_str(), nullptr}, "/dev/null"),
                  round);
    }

    std::printf("cores:                 %ld\n", sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("commands:              %ld\n", commands);
    std::printf("output bytes:          %llu\n", static_cast<unsigned long long>(game_run.bytes));
    std::printf("game (best of %d):      %.3f s, exit status %d\n", repeat, game_run.seconds,
                game_run.status);
    std::printf("commands per second:   %.0f\n", commands / game_run.seconds);
    std::printf("output MB per second:  %.1f\n", game_run.bytes / game_run.seconds / 1e6);
    std::printf("cat, same bytes:       %.3f s (%llu bytes)\n", cat_run.seconds,
                static_cast<unsigned long long>(cat_run.bytes));
    if (old_game != nullptr) {
        std::printf("older build:           %.3f s (%llu bytes), %.2f of cat\n", old_run.seconds,
                    static_cast<unsigned long long>(old_run.bytes),
                    old_run.seconds / cat_run.seconds);
        std::printf("game / older build:    %.3f\n", game_run.seconds / old_run.seconds);
    }
    std::printf("peak RSS, %ld commands: %ld KiB\n", commands, game_run.max_rss_kib);
    std::printf("peak RSS, 1000 commands: %ld KiB\n", small.max_rss_kib);
    if (reference != nullptr) {
        constexpr int PAIRS = 30;
        std::vector<double> game_starts, reference_starts;
        // Alternating the two programs spreads any drift in the machine's speed over both lists.
        for (int pair = 0; pair < PAIRS; ++pair) {
            game_starts.push_back(startup_seconds(game));
            reference_starts.push_back(startup_seconds(reference));
        }
        const double game_start = median(game_starts);
        const double reference_start = median(reference_starts);
        std::printf("start-up, game:        %.3f ms (median of %d)\n", game_start * 1e3, PAIRS);
        std::printf("start-up, plain C:     %.3f ms (median of %d)\n", reference_start * 1e3,
                    PAIRS);
        std::printf("start-up / plain C:    %.3f\n", game_start / reference_start);
    }
    std::printf("game / cat:            %.2f\n", game_run.seconds / cat_run.seconds);

    // The files go first, since rmdir removes only an empty directory.
    std::remove(script_path.c_str());
    std::remove(small_path.c_str());
    std::remove(output_path.c_str());
    rmdir(dir);
    const bool same_as_old = old_game == nullptr || old_run.bytes == game_run.bytes;
    // Success needs a clean exit in the game's fastest round and as many bytes as cat passed on,
    // and as many as the older build wrote if there is one. Lengths are compared, not contents,
    // and speed never affects the status.
    return game_run.status == 0 && game_run.bytes == cat_run.bytes && same_as_old ? 0 : 1;
}
