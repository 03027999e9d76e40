// The atlas's -o FILE: the file that a shell's `>` would open, judged as the system judges it
// for `>`, and written whole or not at all wherever it can be replaced.
#include "output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "io/output.h"

namespace {

void (*g_midway_hook)(const char*) = nullptr;
bool g_unnamed_temporaries = true;

// A descriptor, closed when it goes.
class Descriptor {
  public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }

    int get() const { return fd_; }
    bool open() const { return fd_ >= 0; }
    // Closes it now: 0, or the errno (an interrupted close has closed it all the same).
    int close() {
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0 || errno == EINTR ? 0 : errno;
    }

  private:
    int fd_ = -1;
};

// ---- The signals that must not strand a named temporary ----

// What the handler needs, in storage it can touch: a handler may not allocate. A temporary is
// named beside the file it replaces, in the folder open as g_temporary_folder.
char g_temporary[NAME_MAX + 1];
int g_temporary_folder = -1;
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
        ::unlinkat(g_temporary_folder, g_temporary, 0);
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

// A temporary's name, as long as the file's own so that it fits wherever that one does (a
// 255-byte name included), and seven bytes at least: a dot, the start of the name, and six
// random characters.
std::string temporary_pattern(const std::string& name) {
    return "." + name.substr(0, name.size() > 7 ? name.size() - 7 : 0) + "XXXXXX";
}

// The new file that takes the place of the one named. Where the file system has them it is an
// unnamed file (O_TMPFILE), given a name only for the instant of the rename, so that nothing
// is left behind whatever ends the atlas; elsewhere a named one, which the signals whose
// default ends the process remove before they act (SIGKILL, which nothing catches, leaves it).
// Their handlers are those of before again once it is gone.
class Temporary {
  public:
    explicit Temporary(int folder) : folder_(folder) {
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
        fd_.close();
        if (g_armed) {
            ::unlinkat(folder_, g_temporary, 0);
            g_armed = 0;
        }
        for (int s = 1; s < NSIG; ++s)
            if (installed_[s]) ::sigaction(s, &g_previous[s], nullptr);
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    // Makes the file that is to be `name`: 0, or the errno. It gets what open(O_CREAT) would
    // give a new file of `mode` there: the umask, or the folder's default ACL.
    int create(const std::string& name, mode_t mode) {
        if (g_unnamed_temporaries) {
            fd_ = Descriptor(::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
            // Its name is to come from /proc: without /proc it could never have one.
            if (fd_.open() && ::access(proc_name().c_str(), F_OK) == 0) return 0;
            fd_.close();
        }
        const SignalsHeld held;
        return name_beside(name, [&](const char* free) {
            fd_ = Descriptor(::openat(folder_, free,
                                      O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, mode));
            return fd_.open();
        });
    }

    int fd() const { return fd_.get(); }
    // The temporary's name while it has one, else null.
    const char* path() const { return g_armed ? g_temporary : nullptr; }

    // Gives the file the name `name`, and closes it: 0, or the errno.
    int commit(const std::string& name) {
        const SignalsHeld held;
        if (!g_armed) {
            // An unnamed file is named by linking its /proc name.
            const std::string unnamed = proc_name();
            const int error = name_beside(name, [&](const char* free) {
                return ::linkat(AT_FDCWD, unnamed.c_str(), folder_, free, AT_SYMLINK_FOLLOW) == 0;
            });
            if (error != 0) return error;
        }
        if (const int error = fd_.close(); error != 0) return error;
        if (::renameat(folder_, g_temporary, folder_, name.c_str()) != 0) return errno;
        g_armed = 0;
        return 0;
    }

  private:
    std::string proc_name() const { return "/proc/self/fd/" + std::to_string(fd_.get()); }

    // Makes a file by `make` under a name beside `name` that no file there has, six random
    // characters tried until one is free, and keeps that name in g_temporary for the signals:
    // 0, or the errno. Called with the signals held.
    template <typename Make>
    int name_beside(const std::string& name, Make make) {
        static constexpr char LETTERS[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        std::random_device random;
        std::string free = temporary_pattern(name);
        if (free.size() >= sizeof g_temporary) return ENAMETOOLONG;
        for (int attempt = 0;; ++attempt) {
            for (std::size_t i = free.size() - 6; i < free.size(); ++i)
                free[i] = LETTERS[random() % (sizeof LETTERS - 1)];
            if (make(free.c_str())) break;
            if (errno != EEXIST || attempt == 100) return errno;
        }
        std::memcpy(g_temporary, free.c_str(), free.size() + 1);
        g_temporary_folder = folder_;
        g_armed = 1;
        return 0;
    }

    int folder_;
    Descriptor fd_;
    bool installed_[NSIG];
};

// ---- What the new file carries of the old ----

// Names of a file's extended attributes, as the writer may list them (trusted.* only root
// sees): 0, or the errno. None where the file system has none.
int attribute_names(int fd, std::vector<std::string>& names) {
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) return errno == ENOTSUP ? 0 : errno;
        std::string list(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::flistxattr(fd, list.data(), list.size());
        if (got < 0 && errno == ERANGE) continue;  // one was added meanwhile
        if (got < 0) return errno;
        list.resize(static_cast<std::size_t>(got));
        for (std::size_t at = 0; at < list.size();) {
            const std::size_t end = list.find('\0', at);
            names.push_back(list.substr(at, end - at));
            at = end + 1;
        }
        return 0;
    }
}

// The value of an attribute: 0, or the errno (ENODATA where the file has none of that name).
int attribute_value(int fd, const std::string& name, std::string& value) {
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0) return errno;
        value.assign(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (got < 0 && errno == ERANGE) continue;
        if (got < 0) return errno;
        value.resize(static_cast<std::size_t>(got));
        return 0;
    }
}

// What a write to a file removes, for `>` as for anyone: the file's capabilities.
constexpr char FILE_CAPABILITIES[] = "security.capability";

// Gives the new file `to` the extended attributes of the old file `from`, its ACL among them
// (system.posix_acl_access), and takes from it any that the old one lacks (an ACL it got from
// its folder's default): 0, or the errno of the first that could not be carried.
int carry_attributes(int from, int to) {
    std::vector<std::string> old_names;
    std::vector<std::string> new_names;
    if (const int error = attribute_names(from, old_names); error != 0) return error;
    if (const int error = attribute_names(to, new_names); error != 0) return error;
    for (const std::string& name : new_names) {
        if (std::find(old_names.begin(), old_names.end(), name) == old_names.end() &&
            ::fremovexattr(to, name.c_str()) != 0)
            return errno;
    }
    for (const std::string& name : old_names) {
        if (name == FILE_CAPABILITIES) continue;
        std::string value;
        std::string now;
        if (const int error = attribute_value(from, name, value); error != 0) return error;
        if (attribute_value(to, name, now) == 0 && now == value) continue;  // a label it has
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) return errno;
    }
    return 0;
}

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

// The old file cannot be replaced with all it carries: no temporary could be made beside it,
// or given its owner or its extended attributes, or put in its place (EBUSY where a file is
// mounted over the name, EXDEV).
constexpr int IN_PLACE = -1;

// Writes a new file in place of `name` in `folder` at once. `old` is the file being replaced,
// open as `old_fd`, whose owner, extended attributes and mode the new one takes; null when the
// name is free.
int replace(int folder, const std::string& name, int old_fd, const struct stat* old,
            std::string_view text) {
    Temporary temporary(folder);
    // A replacement starts private until it has the old mode.
    int error = temporary.create(name, old ? 0600 : 0666);
    if (error != 0) return old ? IN_PLACE : error;  // a folder we may not write, say
    // The owner first, to know early whether it can be kept at all.
    if (old && ::fchown(temporary.fd(), old->st_uid, old->st_gid) != 0)
        return errno == EPERM || errno == EINVAL ? IN_PLACE : errno;
    const std::size_t half = text.size() / 2;
    error = write_text(temporary.fd(), text.substr(0, half));
    if (error == 0 && g_midway_hook) g_midway_hook(temporary.path());
    if (error == 0) error = write_text(temporary.fd(), text.substr(half));
    if (error == 0 && old) {
        if (carry_attributes(old_fd, temporary.fd()) != 0) return IN_PLACE;
        // The mode after the attributes, whose ACL sets the group bits to its mask and the
        // mask back; then what `>`'s own write would clear of it, the set-user and set-group
        // bits of a writer who may not keep them: the kernel clears them as it does on every
        // truncation, here to the length the file has.
        if (::fchmod(temporary.fd(), old->st_mode & 07777) != 0) error = errno;
        if (error == 0 && ::ftruncate(temporary.fd(), static_cast<off_t>(text.size())) != 0)
            error = errno;
    }
    if (error == 0 && ::fsync(temporary.fd()) != 0) error = errno;
    if (error == 0) error = temporary.commit(name);
    if (old && (error == EBUSY || error == EXDEV)) return IN_PLACE;
    if (error == 0) {
        // The rename itself on disk too; a folder that cannot be synced is no failure.
        Descriptor dir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.open()) ::fsync(dir.get());
    }
    return error;
}

// The kernel's rule for a folder that is sticky and that anyone may write (/tmp), which its
// settings fs.protected_symlinks, fs.protected_regular and fs.protected_fifos switch on: a link
// there is followed, and a file or FIFO there opened, only by the link's or file's owner, or
// where the folder's owner owns it. The atlas follows links itself, so it keeps the rule
// itself, whatever the settings.
bool refused_in_sticky_folder(int folder, uid_t owner) {
    struct stat st {};
    if (::fstat(folder, &st) != 0) return false;
    return (st.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH) && owner != ::geteuid() &&
           owner != st.st_uid;
}

// The kinds of file that rule guards.
bool guarded(const struct stat& st) {
    return S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode);
}

// The file `name` in `folder`, there already as `st` says, as `>` opens it: the system judges
// whether it may be written. It is opened without emptying it, then replaced where it can be,
// else written in place: a device, a pipe, a file with several names (renaming would split it
// from the others), and whatever cannot be replaced with all it carries.
int write_existing(int folder, const std::string& name, struct stat st, std::string_view text) {
    // Judged before opening, since opening a FIFO waits for its reader.
    if (guarded(st) && refused_in_sticky_folder(folder, st.st_uid)) return EACCES;
    // Not following a link that took the file's place since it was looked at.
    Descriptor fd(::openat(folder, name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.open()) return errno;
    int error = ::fstat(fd.get(), &st) == 0 ? 0 : errno;
    // And judged again, for a file that took its place.
    if (error == 0 && guarded(st) && refused_in_sticky_folder(folder, st.st_uid)) error = EACCES;
    if (error == 0) {
        error = S_ISREG(st.st_mode) && st.st_nlink == 1 ? replace(folder, name, fd.get(), &st, text)
                                                        : IN_PLACE;
        if (error == IN_PLACE) error = write_in_place(fd.get(), text);
    }
    const int closed = fd.close();
    return error != 0 ? error : closed;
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

bool on_proc(int folder) {
    struct statfs fs {};
    return ::fstatfs(folder, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// The names of a path, in order: "a//b/" is "a" and "b".
std::deque<std::string> names_of(std::string_view path) {
    std::deque<std::string> names;
    while (!path.empty()) {
        const std::size_t end = std::min(path.find('/'), path.size());
        if (end > 0) names.emplace_back(path.substr(0, end));
        path.remove_prefix(std::min(end + 1, path.size()));
    }
    return names;
}

constexpr int MAX_LINKS = 40;  // as many as the system itself follows

// Writes to `path`, every name of it looked up by the atlas itself, one folder at a time, so
// that the sticky folders' rule holds for every link on the way, as the kernel's does: a link
// is read and its names go on from the folder it is in. Only the links of /proc, which name
// open files and folders rather than paths, are left to the system to follow.
int write_to(const std::string& path, std::string_view text) {
    if (path.empty()) return ENOENT;
    if (path.size() >= PATH_MAX) return ENAMETOOLONG;  // as long as the system takes
    if (const int fd = named_descriptor(path); fd >= 0) return write_text(fd, text);
    std::deque<std::string> left = names_of(path);
    // "name/" is a folder: a file of that name is not, and none can be made so.
    bool folder_wanted = path.back() == '/';
    Descriptor folder(::open(path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.open()) return errno;
    for (int links = 0;;) {
        if (left.empty()) return EISDIR;  // "/", or a link to it
        const std::string name = std::move(left.front());
        left.pop_front();
        const bool last = left.empty();
        struct stat st {};
        if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !last) return errno;
            if (folder_wanted) return EISDIR;  // as open(O_CREAT) says of "name/"
            return replace(folder.get(), name, -1, nullptr, text);
        }
        if (S_ISLNK(st.st_mode)) {
            if (refused_in_sticky_folder(folder.get(), st.st_uid)) return EACCES;
            if (on_proc(folder.get())) {
                const int flags = last ? O_WRONLY | O_NOCTTY : O_PATH | O_DIRECTORY;
                Descriptor next(::openat(folder.get(), name.c_str(), flags | O_CLOEXEC));
                if (!next.open()) return errno;
                if (!last) {
                    folder = std::move(next);
                    continue;
                }
                const int error = write_in_place(next.get(), text);
                const int closed = next.close();
                return error != 0 ? error : closed;
            }
            if (++links > MAX_LINKS) return ELOOP;
            char target[PATH_MAX];
            const ssize_t size = ::readlinkat(folder.get(), name.c_str(), target, sizeof target);
            if (size < 0) return errno;
            if (size == 0) return ENOENT;
            if (static_cast<std::size_t>(size) == sizeof target) return ENAMETOOLONG;
            const std::string next(target, static_cast<std::size_t>(size));
            if (last) {
                if (const int fd = named_descriptor(next); fd >= 0) return write_text(fd, text);
                folder_wanted = folder_wanted || next.back() == '/';
            }
            if (next[0] == '/') {
                folder = Descriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (!folder.open()) return errno;
            }
            std::deque<std::string> names = names_of(next);
            left.insert(left.begin(), names.begin(), names.end());
            continue;
        }
        if (!last) {
            if (!S_ISDIR(st.st_mode)) return ENOTDIR;
            Descriptor next(::openat(folder.get(), name.c_str(),
                                     O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!next.open()) return errno;
            folder = std::move(next);
            continue;
        }
        if (S_ISDIR(st.st_mode)) return EISDIR;
        if (folder_wanted) return ENOTDIR;
        return write_existing(folder.get(), name, st, text);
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
