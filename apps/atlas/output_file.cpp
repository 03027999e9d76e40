// The atlas's -o FILE: where a galaxy's text goes, and how it gets there without leaving a
// half-written chart or a stray temporary behind.
#include "output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

void (*g_midway_hook)(const char*) = nullptr;

// ---- The temporary and the signals that must not strand it ----

// What the handlers need, in storage they can touch: a handler may not allocate.
char g_temporary[PATH_MAX];
volatile sig_atomic_t g_armed = 0;  // g_temporary names a file of ours
constexpr int GUARDED[] = {SIGHUP, SIGINT, SIGTERM};
constexpr std::size_t GUARDED_COUNT = sizeof GUARDED / sizeof GUARDED[0];
struct sigaction g_previous[GUARDED_COUNT];

// Removes the temporary, puts back what the signal did before and sends it again: it is
// delivered as the handler returns, so a default action still ends the atlas by that signal.
void remove_temporary_and_reraise(int signal_number) {
    const int saved = errno;
    if (g_armed) {
        ::unlink(g_temporary);
        g_armed = 0;
    }
    for (std::size_t i = 0; i < GUARDED_COUNT; ++i)
        if (GUARDED[i] == signal_number) ::sigaction(signal_number, &g_previous[i], nullptr);
    ::raise(signal_number);
    errno = saved;
}

// The guarded signals held back for a scope, so that the temporary's file and its name in
// g_temporary come and go together.
class SignalsHeld {
  public:
    SignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (const int s : GUARDED)
            sigaddset(&set, s);
        pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t old_;
};

std::uint64_t next_random() {
    static std::uint64_t state = 0;
    static pid_t owner = 0;
    if (owner != ::getpid()) {  // a forked atlas draws its own names
        owner = ::getpid();
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        state = static_cast<std::uint64_t>(now.tv_sec) * 1000000007u ^
                static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(owner) << 32);
    }
    state += 0x9e3779b97f4a7c15u;  // splitmix64
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

// A name for the temporary exactly as long as the file's own, so it fits wherever that one
// does (a 255-byte name included): a dot, the start of the name, then random letters.
std::string temporary_name(const std::string& name) {
    static constexpr char LETTERS[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const std::size_t random = name.size() > 1 ? std::min<std::size_t>(6, name.size() - 1) : 1;
    std::string out;
    if (name.size() > 1) out = "." + name.substr(0, name.size() - 1 - random);
    for (std::size_t i = 0; i < random; ++i)
        out += LETTERS[next_random() % (sizeof LETTERS - 1)];
    return out;
}

// A temporary file under the signal handlers' care from its creation until it is renamed or
// removed; the handlers are those of before again once it is gone.
class GuardedTemporary {
  public:
    GuardedTemporary() {
        struct sigaction ours {};
        ours.sa_handler = remove_temporary_and_reraise;
        sigemptyset(&ours.sa_mask);
        for (const int s : GUARDED)
            sigaddset(&ours.sa_mask, s);
        for (std::size_t i = 0; i < GUARDED_COUNT; ++i) {
            ::sigaction(GUARDED[i], &ours, &g_previous[i]);
            // A signal the caller ignores (nohup) stays ignored.
            if (!(g_previous[i].sa_flags & SA_SIGINFO) && g_previous[i].sa_handler == SIG_IGN)
                ::sigaction(GUARDED[i], &g_previous[i], nullptr);
        }
    }
    ~GuardedTemporary() {
        const SignalsHeld held;
        if (g_armed) {
            ::unlink(g_temporary);
            g_armed = 0;
        }
        for (std::size_t i = 0; i < GUARDED_COUNT; ++i)
            ::sigaction(GUARDED[i], &g_previous[i], nullptr);
    }
    GuardedTemporary(const GuardedTemporary&) = delete;
    GuardedTemporary& operator=(const GuardedTemporary&) = delete;

    // Creates a new file in `folder` (empty, or ending in a slash) named after `name`: its
    // descriptor, or -1 with errno set.
    int create(const std::string& folder, const std::string& name, mode_t mode) {
        // 200 draws: enough even for a one-letter name, which has 61 others to pick from.
        for (int attempt = 0; attempt < 200; ++attempt) {
            const std::string candidate = temporary_name(name);
            if (candidate == name) continue;
            const std::string path = folder + candidate;
            if (path.size() >= sizeof g_temporary) {
                errno = ENAMETOOLONG;
                return -1;
            }
            int fd;
            int why;
            {
                const SignalsHeld held;
                fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
                why = errno;
                if (fd >= 0) {
                    std::memcpy(g_temporary, path.c_str(), path.size() + 1);
                    g_armed = 1;
                }
            }
            if (fd >= 0) return fd;
            if (why != EEXIST) {
                errno = why;
                return -1;
            }
        }
        errno = EEXIST;
        return -1;
    }

    const char* path() const { return g_temporary; }

    // Gives the temporary the file's name: 0, or the errno.
    int commit(const std::string& file) {
        const SignalsHeld held;
        if (::rename(g_temporary, file.c_str()) != 0) return errno;
        g_armed = 0;
        return 0;
    }
};

// ---- Writing ----

int write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t done = ::write(fd, text.data(), text.size());
        if (done < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (done == 0) return EIO;
        text.remove_prefix(static_cast<std::size_t>(done));
    }
    return 0;
}

// Writes into what is already there: a device or pipe takes the text as it comes, a
// regular file is emptied first. No O_CREAT, so nothing new can appear under the name.
int write_in_place(const std::string& file, std::string_view text) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = write_all(fd, text);
    struct stat st {};
    if (error == 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}

constexpr int OWNER_REFUSED = -1;  // the old owner could not be given to the temporary

// Writes a new file in place of `file` at once. `old` is the file being replaced, whose
// owner and mode the new one takes, or null when the name is free.
int replace(const std::string& file, const struct stat* old, std::string_view text) {
    const std::size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : file.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    if (name.empty()) return EISDIR;  // "name/" is a folder, as open(O_CREAT) would say

    GuardedTemporary temporary;
    // A new file gets what a plain open(O_CREAT) gives it, the umask (or a default ACL)
    // applied by the system; a replacement starts private until it has the old mode.
    const int fd = temporary.create(folder, name, old ? 0600 : 0666);
    if (fd < 0) return errno;
    int error = 0;
    // The owner first, to know early whether it can be kept at all; the mode last, as both
    // a change of owner and a write by anyone but root clear the set-user and set-group bits.
    if (old && ::fchown(fd, old->st_uid, old->st_gid) != 0)
        error = errno == EPERM || errno == EINVAL ? OWNER_REFUSED : errno;
    if (error == 0) {
        const std::size_t half = text.size() / 2;
        error = write_all(fd, text.substr(0, half));
        if (error == 0 && g_midway_hook) g_midway_hook(temporary.path());
        if (error == 0) error = write_all(fd, text.substr(half));
    }
    if (error == 0 && old && ::fchmod(fd, old->st_mode & 07777) != 0) error = errno;
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error == 0) error = temporary.commit(file);
    if (error == 0) {
        // The rename itself on disk too; a folder that cannot be synced is no failure.
        const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return error;
}

// Whether a file's owner and group can be given to a new file of ours. Root is left to
// fchown, which has the last word.
bool owner_can_be_kept(const struct stat& st) {
    const uid_t me = ::geteuid();
    if (me == 0) return true;
    if (st.st_uid != me) return false;
    if (st.st_gid == ::getegid()) return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return got > 0 &&
           std::find(groups.begin(), groups.begin() + got, st.st_gid) != groups.begin() + got;
}

// The descriptor a name stands for (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N,
// and /proc/PID/fd/N with the program's own PID), or -1. Written through directly: reopening
// it would empty an appending file or standard output, and cannot open a socket.
int named_descriptor(const std::string& path) {
    if (path == "/dev/stdout") return STDOUT_FILENO;
    if (path == "/dev/stderr") return STDERR_FILENO;
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (const std::string_view prefix :
         {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
          std::string_view(own)}) {
        if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = path.substr(prefix.size());
        if (digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return -1;
        return std::stoi(digits);
    }
    return -1;
}

constexpr int MAX_LINKS = 40;  // as many as the system itself follows

int write_to(const std::string& path, std::string_view text) {
    if (path.empty()) return ENOENT;
    std::string current = path;
    for (int links = 0;; ++links) {
        if (const int fd = named_descriptor(current); fd >= 0) return write_all(fd, text);
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0) {
            if (errno != ENOENT) return errno;
            return replace(current, nullptr, text);  // a free name, or a dangling link's
        }
        if (S_ISLNK(st.st_mode)) {
            // /proc's links name open files, not paths: only the system can follow them.
            if (current.compare(0, 6, "/proc/") == 0) return write_in_place(current, text);
            if (links == MAX_LINKS) return ELOOP;
            char target[PATH_MAX];
            const ssize_t size = ::readlink(current.c_str(), target, sizeof target);
            if (size < 0) return errno;
            if (static_cast<std::size_t>(size) == sizeof target) return ENAMETOOLONG;
            const std::string next(target, static_cast<std::size_t>(size));
            // A relative link is read from the folder the link is in.
            const std::size_t slash = current.rfind('/');
            if (next[0] == '/' || slash == std::string::npos)
                current = next;
            else
                current = current.substr(0, slash + 1) + next;
            continue;
        }
        // Renaming would split a file with several names from the others, and would take
        // a file from an owner we cannot give it back to.
        if (S_ISREG(st.st_mode) && st.st_nlink == 1 && owner_can_be_kept(st)) {
            const int result = replace(current, &st, text);
            if (result != OWNER_REFUSED) return result;
        }
        return write_in_place(current, text);
    }
}

}  // namespace

std::string write_output_file(const std::string& path, std::string_view text) {
    const int error = write_to(path, text);
    if (error == 0) return {};
    return "cannot write '" + path + "': " + std::strerror(error);
}

void set_output_file_midway_hook(void (*hook)(const char* temporary)) {
    g_midway_hook = hook;
}
