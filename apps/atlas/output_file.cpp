// The atlas's -o FILE: the file that a shell's `>` would open, judged as the system judges it
// for `>`, and written whole or not at all wherever it can be replaced.
#include "output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "io/output.h"

namespace {

void (*g_midway_hook)(const char*) = nullptr;
bool g_unnamed_temporaries = true;

// ---- The signals that must not strand a named temporary ----

// What the handler needs, in storage it can touch: a handler may not allocate.
char g_temporary[PATH_MAX];
volatile sig_atomic_t g_armed = 0;  // g_temporary names a file of ours
struct sigaction g_previous[NSIG];

// Every signal whose default action ends the process: all but those that are ignored, stop
// or continue it by default, and SIGKILL, which nothing can catch.
bool ends_by_default(int signal_number) {
    switch (signal_number) {
        case SIGKILL:
        case SIGSTOP:
        case SIGTSTP:
        case SIGTTIN:
        case SIGTTOU:
        case SIGCONT:
        case SIGCHLD:
        case SIGURG:
        case SIGWINCH:
            return false;
        default:
            return true;
    }
}

// Removes the temporary, puts back what the signal did before and sends it again: it is
// delivered as the handler returns, so a default action still ends the atlas by that signal.
void remove_temporary_and_reraise(int signal_number) {
    const int saved = errno;
    if (g_armed) {
        ::unlink(g_temporary);
        g_armed = 0;
    }
    ::sigaction(signal_number, &g_previous[signal_number], nullptr);
    ::raise(signal_number);
    errno = saved;
}

// Every signal held back for a scope, so that a temporary's name and g_temporary come and go
// together.
class SignalsHeld {
  public:
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &old_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t old_;
};

// ---- The temporary ----

// A folder ("" or ending in a slash) and the name in it.
std::pair<std::string, std::string> split(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// A temporary's name, as long as the file's own so that it fits wherever that one does (a
// 255-byte name included), and seven bytes at least: a dot, the start of the name, and six
// characters for mkostemp to choose.
std::string temporary_pattern(const std::string& folder, const std::string& name) {
    return folder + "." + name.substr(0, name.size() > 7 ? name.size() - 7 : 0) + "XXXXXX";
}

// The new file that takes the place of the one named. Where the file system has them it is an
// unnamed file (O_TMPFILE), given a name only for the instant of the rename, so that nothing
// is left behind whatever ends the atlas; elsewhere a named one, which the signals whose
// default ends the process remove before they act. Their handlers are those of before again
// once it is gone.
class Temporary {
  public:
    Temporary() {
        struct sigaction ours {};
        ours.sa_handler = remove_temporary_and_reraise;
        sigfillset(&ours.sa_mask);
        for (int s = 1; s < NSIG; ++s) {
            installed_[s] = false;
            if (!ends_by_default(s) || ::sigaction(s, nullptr, &g_previous[s]) != 0) continue;
            // A signal the caller ignores (nohup) stays ignored.
            if (!(g_previous[s].sa_flags & SA_SIGINFO) && g_previous[s].sa_handler == SIG_IGN)
                continue;
            // The C library keeps a few signals for itself and refuses them.
            installed_[s] = ::sigaction(s, &ours, nullptr) == 0;
        }
    }
    ~Temporary() {
        const SignalsHeld held;
        if (fd_ >= 0) ::close(fd_);
        if (g_armed) {
            ::unlink(g_temporary);
            g_armed = 0;
        }
        for (int s = 1; s < NSIG; ++s)
            if (installed_[s]) ::sigaction(s, &g_previous[s], nullptr);
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    // Makes the file in `folder` for the file `name`: 0, or the errno. A new file gets what
    // open(O_CREAT) would give it, the umask applied to `mode`.
    int create(const std::string& folder, const std::string& name, mode_t mode) {
        if (g_unnamed_temporaries) {
            fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC,
                         mode);
            // Its name is to come from /proc: without /proc it could never have one.
            if (fd_ >= 0 && ::access(proc_name().c_str(), F_OK) == 0) return 0;
            if (fd_ >= 0) ::close(fd_);
        }
        const std::string pattern = temporary_pattern(folder, name);
        if (pattern.size() >= sizeof g_temporary) return ENAMETOOLONG;
        const SignalsHeld held;
        std::memcpy(g_temporary, pattern.c_str(), pattern.size() + 1);
        fd_ = ::mkostemp(g_temporary, O_CLOEXEC);
        if (fd_ < 0) return errno;
        g_armed = 1;
        if (mode == 0600) return 0;  // mkostemp's own
        // The umask is read by setting it and putting it back: the atlas has one thread.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return ::fchmod(fd_, mode & ~mask) == 0 ? 0 : errno;
    }

    int fd() const { return fd_; }
    // The temporary's path while it has one, else null.
    const char* path() const { return g_armed ? g_temporary : nullptr; }

    // Gives the file the name `file`, and closes it: 0, or the errno.
    int commit(const std::string& folder, const std::string& name, const std::string& file) {
        const SignalsHeld held;
        if (!g_armed) {
            // An unnamed file is named by linking its /proc name, under six random characters
            // that no file beside it has.
            static constexpr char LETTERS[] =
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
            std::random_device random;
            std::string path = temporary_pattern(folder, name);
            if (path.size() >= sizeof g_temporary) return ENAMETOOLONG;
            for (int attempt = 0;; ++attempt) {
                for (std::size_t i = path.size() - 6; i < path.size(); ++i)
                    path[i] = LETTERS[random() % (sizeof LETTERS - 1)];
                if (::linkat(AT_FDCWD, proc_name().c_str(), AT_FDCWD, path.c_str(),
                             AT_SYMLINK_FOLLOW) == 0)
                    break;
                if (errno != EEXIST || attempt == 100) return errno;
            }
            std::memcpy(g_temporary, path.c_str(), path.size() + 1);
            g_armed = 1;
        }
        if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) return errno;
        if (::rename(g_temporary, file.c_str()) != 0) return errno;
        g_armed = 0;
        return 0;
    }

  private:
    std::string proc_name() const { return "/proc/self/fd/" + std::to_string(fd_); }

    int fd_ = -1;
    bool installed_[NSIG];
};

// ---- Writing ----

// Through the project's sink, which waits on a descriptor left non-blocking: 0, or the errno.
int write_text(int fd, std::string_view text) {
    FdSink sink(fd);
    return sink.write(text.data(), text.size()) ? 0 : sink.error();
}

// Into the file open as `fd`, as `>` writes it: a regular file is emptied first, so a write
// that fails leaves in it what was written before the failure.
int write_in_place(int fd, std::string_view text) {
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular && ::ftruncate(fd, 0) != 0) return errno;
    int error = write_text(fd, text);
    if (error == 0 && regular && ::fsync(fd) != 0) error = errno;
    return error;
}

constexpr int IN_PLACE = -1;  // no temporary could be made, or given the old file's owner

// Writes a new file in place of `file` at once. `old` is the file being replaced, whose owner
// and mode the new one takes, or null when the name is free.
int replace(const std::string& file, const struct stat* old, std::string_view text) {
    const auto [folder, name] = split(file);
    if (name.empty()) return EISDIR;  // "name/" is a folder, as open(O_CREAT) would say

    Temporary temporary;
    // A replacement starts private until it has the old mode.
    int error = temporary.create(folder, name, old ? 0600 : 0666);
    if (error != 0) return old ? IN_PLACE : error;  // a folder we may not write, say
    // The owner first, to know early whether it can be kept at all; the mode last, as both
    // a change of owner and a write by anyone but root clear the set-user and set-group bits.
    if (old && ::fchown(temporary.fd(), old->st_uid, old->st_gid) != 0)
        return errno == EPERM || errno == EINVAL ? IN_PLACE : errno;
    const std::size_t half = text.size() / 2;
    error = write_text(temporary.fd(), text.substr(0, half));
    if (error == 0 && g_midway_hook) g_midway_hook(temporary.path());
    if (error == 0) error = write_text(temporary.fd(), text.substr(half));
    if (error == 0 && old && ::fchmod(temporary.fd(), old->st_mode & 07777) != 0) error = errno;
    if (error == 0 && ::fsync(temporary.fd()) != 0) error = errno;
    if (error == 0) error = temporary.commit(folder, name, file);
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

// The kernel's rule for a folder that is sticky and that anyone may write (/tmp), which its
// settings fs.protected_symlinks and fs.protected_regular switch on: a link there is followed,
// and a file there opened, only by the link's or file's owner, or where the folder's owner
// owns it. The atlas follows links itself, so it keeps the rule itself, whatever the settings.
bool refused_in_sticky_folder(const std::string& path, uid_t owner) {
    const std::string folder = split(path).first;
    struct stat st {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return false;
    return (st.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH) && owner != ::geteuid() &&
           owner != st.st_uid;
}

// The file at `path`, there already, as `>` opens it: the system judges whether it may be
// written. It is opened without emptying it, then replaced where it can be, else written in
// place: a device, a pipe, a file with several names (renaming would split it from the
// others), a file whose owner cannot be kept, one in a folder where no new file can be made,
// and whatever a link of /proc stands for.
int write_existing(const std::string& path, bool through_proc, std::string_view text) {
    // Not following a link that took the file's place since it was looked at.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (through_proc ? 0 : O_NOFOLLOW));
    if (fd < 0) return errno;
    struct stat st {};
    int error = ::fstat(fd, &st) == 0 ? 0 : errno;
    const bool regular = error == 0 && S_ISREG(st.st_mode);
    if (regular && !through_proc && refused_in_sticky_folder(path, st.st_uid)) error = EACCES;
    if (error == 0) {
        error = regular && !through_proc && st.st_nlink == 1 ? replace(path, &st, text) : IN_PLACE;
        if (error == IN_PLACE) error = write_in_place(fd, text);
    }
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}

// The descriptor a name stands for (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N,
// /proc/thread-self/fd/N, and /proc/PID/fd/N with the program's own PID), or -1. Written
// through directly: reopening it would empty an appending file or standard output, and cannot
// open a socket.
int named_descriptor(const std::string& path) {
    if (path == "/dev/stdout") return STDOUT_FILENO;
    if (path == "/dev/stderr") return STDERR_FILENO;
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (const std::string_view prefix :
         {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
          std::string_view("/proc/thread-self/fd/"), std::string_view(own)}) {
        if (path.compare(0, prefix.size(), prefix) != 0) continue;
        const char* digits = path.c_str() + prefix.size();
        const char* end = path.c_str() + path.size();
        int fd = -1;
        // Digits alone: "/dev/fd/" is the folder, and "/dev/fd/-0" a name in it.
        if (digits == end || *digits < '0' || *digits > '9') return -1;
        const auto [stop, error] = std::from_chars(digits, end, fd);
        return error == std::errc{} && stop == end ? fd : -1;
    }
    return -1;
}

constexpr int MAX_LINKS = 40;  // as many as the system itself follows

int write_to(const std::string& path, std::string_view text) {
    if (path.empty()) return ENOENT;
    std::string current = path;
    for (int links = 0;; ++links) {
        if (const int fd = named_descriptor(current); fd >= 0) return write_text(fd, text);
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0) {
            if (errno != ENOENT) return errno;
            return replace(current, nullptr, text);  // a free name, or a dangling link's
        }
        if (!S_ISLNK(st.st_mode)) return write_existing(current, false, text);
        if (refused_in_sticky_folder(current, st.st_uid)) return EACCES;
        // /proc's links name open files, not paths: only the system can follow them.
        if (current.compare(0, 6, "/proc/") == 0) return write_existing(current, true, text);
        if (links == MAX_LINKS) return ELOOP;
        char target[PATH_MAX];
        const ssize_t size = ::readlink(current.c_str(), target, sizeof target);
        if (size < 0) return errno;
        if (static_cast<std::size_t>(size) == sizeof target) return ENAMETOOLONG;
        // A relative link is read from the folder the link is in.
        const std::string next(target, static_cast<std::size_t>(size));
        current = next[0] == '/' ? next : split(current).first + next;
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

void set_output_file_unnamed_temporaries(bool unnamed) {
    g_unnamed_temporaries = unnamed;
}
