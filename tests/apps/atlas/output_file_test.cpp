// The atlas's -o FILE against every kind of target: files, links, devices, pipes, descriptors,
// other users' files, errors and signals, each in a fresh scratch folder.
#include "output_file.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view TEXT = "name,galaxy,x,y\nLave,1,20,173\nDiso,1,11,175\n";
// Longer than TEXT, so that a file written in place without being emptied shows its tail.
constexpr std::string_view OLD =
    "name,galaxy,x,y,economy,government\nZaonce,1,16,185,2,3\nLeesti,1,6,168,1,7\n";

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it.
class Scratch {
  public:
    Scratch() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/qv-output-XXXXXX";
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << pattern << ": " << std::strerror(errno);
        path_ = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

    // Everything in the folder and its subfolders, links not followed: the proof that no
    // temporary was left behind.
    std::set<std::string> names() const {
        std::set<std::string> out;
        std::error_code error;  // a temporary may go while the folder is being read
        for (fs::recursive_directory_iterator entry(path_, error), end; !error && entry != end;
             entry.increment(error))
            out.insert(entry->path().lexically_relative(path_).string());
        return out;
    }

  private:
    std::string path_;
};

std::string read_all(int fd) {
    std::string out;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return out;
        out.append(buffer, static_cast<std::size_t>(got));
    }
}

// A child that is not done in this time is stuck: it is killed and the test fails, rather
// than the whole run hanging on it.
constexpr auto PATIENCE = std::chrono::seconds(20);

// What a pipe carries until its writers close it, or until PATIENCE runs out.
std::string read_pipe(int fd) {
    const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
    std::string out;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) == 0)
            return out + "(no end to the pipe)";
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return out;
        out.append(buffer, static_cast<std::size_t>(got));
    }
}

// The child's wait status, or -1 when it had to be killed for taking longer than PATIENCE.
int wait_for(pid_t child) {
    const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
    while (std::chrono::steady_clock::now() < deadline) {
        int wait_status = 0;
        if (::waitpid(child, &wait_status, WNOHANG) == child) return wait_status;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
}

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A file with exactly this text and mode, whatever the umask.
void put(const std::string& path, std::string_view text, mode_t mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0) << path << ": " << std::strerror(errno);
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ASSERT_EQ(::fchmod(fd, mode), 0);
    ::close(fd);
}

struct stat status(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) ADD_FAILURE() << path << ": " << std::strerror(errno);
    return st;
}

std::string link_text(const std::string& path) {
    char buffer[4096];
    const ssize_t size = ::readlink(path.c_str(), buffer, sizeof buffer);
    return size < 0 ? "(not a link)" : std::string(buffer, static_cast<std::size_t>(size));
}

std::string octal(mode_t mode) {
    char text[16];
    std::snprintf(text, sizeof text, "0%o", static_cast<unsigned>(mode));
    return text;
}

std::string cannot(const std::string& path, const char* reason) {
    return "cannot write '" + path + "': " + reason;
}

class Umask {
  public:
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

  private:
    mode_t old_;
};

bool as_root() {
    return ::geteuid() == 0;
}

// How a child ended, and the string its job returned.
struct ChildEnd {
    std::string answer;
    int wait_status;
};

// Runs `job` in a child.
ChildEnd run_in_child(const std::function<std::string()>& job) {
    int channel[2];
    if (::pipe(channel) != 0) return {"(no pipe)", -1};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const std::string answer = job();
        const ssize_t sent = ::write(channel[1], answer.data(), answer.size());
        ::_exit(sent == static_cast<ssize_t>(answer.size()) ? 0 : 1);
    }
    ::close(channel[1]);
    std::string answer = read_pipe(channel[0]);
    ::close(channel[0]);
    return {std::move(answer), wait_for(child)};
}

// The string `job` returns in a child; "(child ...)" when the child did not get that far.
std::string in_child(const std::function<std::string()>& job) {
    const ChildEnd end = run_in_child(job);
    if (!WIFEXITED(end.wait_status) || WEXITSTATUS(end.wait_status) != 0)
        return "(child ended with status " + std::to_string(end.wait_status) + ")";
    return end.answer;
}

// How a child ended, in words: "exit N" or "signal NAME".
std::string ending(int wait_status) {
    if (WIFEXITED(wait_status)) return "exit " + std::to_string(WEXITSTATUS(wait_status));
    if (WIFSIGNALED(wait_status)) return std::string("signal ") + strsignal(WTERMSIG(wait_status));
    return "killed for taking too long";
}

// Every temporary of this process a named one while it lives, as on a file system without
// unnamed files; else the unnamed kind, as where the file system has them.
class Temporaries {
  public:
    explicit Temporaries(bool named) { set_output_file_unnamed_temporaries(!named); }
    ~Temporaries() { set_output_file_unnamed_temporaries(true); }
    Temporaries(const Temporaries&) = delete;
    Temporaries& operator=(const Temporaries&) = delete;
};
constexpr bool UNNAMED_AND_NAMED[] = {false, true};
const char* kind_of_temporary(bool named) {
    return named ? "a named temporary" : "an unnamed temporary";
}

// Who writes: the test's own user and, where the test runs as root, the user nobody as well,
// in a child that has given up root for good.
struct Writer {
    std::string name;
    uid_t uid;
    gid_t gid;
    bool gives_up_root;
};
std::vector<Writer> writers() {
    std::vector<Writer> out{
        {as_root() ? "root" : "the test's user", ::geteuid(), ::getegid(), false}};
    if (as_root())
        if (const passwd* nobody = ::getpwnam("nobody"))
            out.push_back({"nobody", nobody->pw_uid, nobody->pw_gid, true});
    return out;
}
// In the child: false when it could not become the writer.
bool become(const Writer& writer) {
    return !writer.gives_up_root ||
           (::setgroups(0, nullptr) == 0 && ::setgid(writer.gid) == 0 && ::setuid(writer.uid) == 0);
}
// A scratch folder, and what is put in it, the writer's own.
void give(const std::string& path, const Writer& writer) {
    if (writer.gives_up_root) {
        EXPECT_EQ(::lchown(path.c_str(), writer.uid, writer.gid), 0) << path;
    }
}

// out.csv in a folder of the writer's, holding OLD and the writer's when it `exists`.
std::string writers_target(const Scratch& dir, const Writer& writer, bool exists) {
    give(dir.path(), writer);
    const std::string target = dir / "out.csv";
    if (exists) {
        put(target, OLD, 0644);
        give(target, writer);
    }
    return target;
}

// No core files from the children that a signal ends.
void no_core() {
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
}

// ---- Regular files and free names: replaced at once ----

// Under each umask a new file gets 0666 less the mask, as open(O_CREAT) gives it:
// 0666 & ~022 = 0644, 0666 & ~077 = 0600, 0666 & ~027 = 0640. An old file keeps its own mode
// whatever the mask, and a new inode shows it was replaced rather than rewritten; but its
// set-user and set-group bits (the group may run it) stay only for root, as a write by `>`
// clears them for anyone else.
TEST(RegularFiles, AreReplacedAtOnceKeepingTheirModeOrTakingTheUmask) {
    const std::string longest = std::string(251, 'g') + ".csv";  // 255 bytes, NAME_MAX
    const struct {
        const char* what;
        std::string name;
        mode_t mask;
        std::optional<mode_t> before;  // the old file's mode, if there is one
        mode_t after;
    } cases[] = {
        {"new file, umask 022", "out.csv", 022, {}, 0644},
        {"new file, umask 077", "out.csv", 077, {}, 0600},
        {"new file, umask 027", "out.csv", 027, {}, 0640},
        {"file of mode 0640, umask 077", "out.csv", 077, 0640, 0640},
        {"file of mode 0604, umask 022", "out.csv", 022, 0604, 0604},
        {"set-user and set-group file 06750", "out.csv", 022, 06750,
         static_cast<mode_t>(as_root() ? 06750 : 0750)},
        {"new file with a 255-byte name", longest, 022, {}, 0644},
        {"file with a 255-byte name", longest, 022, 0640, 0640},
        {"new file with a one-letter name", "x", 022, {}, 0644},
        {"file with a one-letter name", "x", 022, 0640, 0640},
        {"file with a two-letter dot name", ".q", 022, 0640, 0640},
    };
    for (const bool named : UNNAMED_AND_NAMED)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + kind_of_temporary(named));
            const Temporaries kind(named);
            Scratch dir;
            const std::string target = dir / c.name;
            int old_fd = -1;
            struct stat before {};
            if (c.before) {
                put(target, OLD, *c.before);
                old_fd = ::open(target.c_str(), O_RDONLY);
                ASSERT_GE(old_fd, 0);
                ASSERT_EQ(::fstat(old_fd, &before), 0);
            }
            std::string message;
            {
                const Umask mask(c.mask);
                message = write_output_file(target, TEXT);
            }
            EXPECT_EQ(message, "");
            EXPECT_EQ(read_file(target), TEXT);
            const struct stat after = status(target);
            EXPECT_TRUE(S_ISREG(after.st_mode));
            EXPECT_EQ(octal(after.st_mode & 07777), octal(c.after));
            EXPECT_EQ(after.st_uid, ::geteuid());
            if (c.before) {
                EXPECT_NE(after.st_ino, before.st_ino) << "rewritten in place, not replaced";
                EXPECT_EQ(after.st_gid, before.st_gid);
                EXPECT_EQ(read_all(old_fd), OLD) << "a reader of the old file saw it change";
                ::close(old_fd);
            }
            EXPECT_EQ(dir.names(), std::set<std::string>{c.name});
        }
}

// ---- Symbolic links: followed to the file they end at ----

TEST(SymbolicLinks, AreFollowedToTheirTargetWhichIsReplacedOrCreated) {
    const struct {
        const char* what;
        std::vector<std::string> folders;
        std::vector<std::pair<std::string, std::string>> links;  // name, text ('@' = scratch)
        std::string file;                                        // where the text must land
        bool exists;  // the file is there before, mode 0640; else it is made under umask 022
        mode_t after;
    } cases[] = {
        {"a link to a file beside it", {}, {{"out.csv", "data.csv"}}, "data.csv", true, 0640},
        {"a chain of links",
         {},
         {{"out.csv", "one"}, {"one", "two"}, {"two", "data.csv"}},
         "data.csv",
         true,
         0640},
        {"a link into a folder",
         {"charts"},
         {{"out.csv", "charts/data.csv"}},
         "charts/data.csv",
         true,
         0640},
        // The second link is read from its own folder: "sub/../charts", not "../charts".
        {"a relative link read from the link's own folder",
         {"sub", "charts"},
         {{"out.csv", "sub/link"}, {"sub/link", "../charts/data.csv"}},
         "charts/data.csv",
         true,
         0640},
        {"an absolute link",
         {"charts"},
         {{"out.csv", "@/charts/data.csv"}},
         "charts/data.csv",
         true,
         0640},
        {"a dangling link makes its target", {}, {{"out.csv", "new.csv"}}, "new.csv", false, 0644},
        {"a dangling chain into a folder",
         {"charts"},
         {{"out.csv", "next"}, {"next", "charts/new.csv"}},
         "charts/new.csv",
         false,
         0644},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch dir;
        std::set<std::string> expected{c.file};
        for (const std::string& folder : c.folders) {
            ASSERT_EQ(::mkdir((dir / folder).c_str(), 0755), 0);
            expected.insert(folder);
        }
        std::vector<std::pair<std::string, std::string>> links;
        for (auto [name, text] : c.links) {
            if (text[0] == '@') text = dir.path() + text.substr(1);
            ASSERT_EQ(::symlink(text.c_str(), (dir / name).c_str()), 0);
            links.emplace_back(name, text);
            expected.insert(name);
        }
        struct stat before {};
        if (c.exists) {
            put(dir / c.file, OLD, 0640);
            before = status(dir / c.file);
        }
        std::string message;
        {
            const Umask mask(022);
            message = write_output_file(dir / "out.csv", TEXT);
        }
        EXPECT_EQ(message, "");
        EXPECT_EQ(read_file(dir / c.file), TEXT);
        const struct stat after = status(dir / c.file);
        EXPECT_TRUE(S_ISREG(after.st_mode));
        EXPECT_EQ(octal(after.st_mode & 07777), octal(c.after));
        if (c.exists) {
            EXPECT_NE(after.st_ino, before.st_ino) << "rewritten in place";
        }
        for (const auto& [name, text] : links) {
            EXPECT_TRUE(S_ISLNK(status(dir / name).st_mode)) << name << " is no longer a link";
            EXPECT_EQ(link_text(dir / name), text) << name;
        }
        EXPECT_EQ(dir.names(), expected);
    }
}

// ---- What renaming would break: written in place ----

// Renaming over one name of a file with two would leave the other name with the old text.
TEST(HardLinks, AFileWithTwoNamesIsWrittenInPlaceSoBothSeeTheText) {
    const struct {
        const char* what;
        std::string written;
        bool link;  // out.csv is a symbolic link to a.csv
    } cases[] = {
        {"written through its first name", "a.csv", false},
        {"written through its second name", "b.csv", false},
        {"written through a symbolic link to it", "out.csv", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch dir;
        put(dir / "a.csv", OLD, 0640);
        ASSERT_EQ(::link((dir / "a.csv").c_str(), (dir / "b.csv").c_str()), 0);
        std::set<std::string> expected{"a.csv", "b.csv"};
        if (c.link) {
            ASSERT_EQ(::symlink("a.csv", (dir / "out.csv").c_str()), 0);
            expected.insert("out.csv");
        }
        const ino_t inode = status(dir / "a.csv").st_ino;

        EXPECT_EQ(write_output_file(dir / c.written, TEXT), "");
        for (const char* name : {"a.csv", "b.csv"}) {
            EXPECT_EQ(read_file(dir / name), TEXT) << name;  // emptied first: no tail of OLD
            EXPECT_EQ(status(dir / name).st_ino, inode) << name;
        }
        EXPECT_EQ(octal(status(dir / "a.csv").st_mode & 07777), octal(0640));
        if (c.link) {
            EXPECT_EQ(link_text(dir / "out.csv"), "a.csv");
        }
        EXPECT_EQ(dir.names(), expected);
    }
}

TEST(Devices, DevNullTakesTheTextAndStaysTheDeviceItWas) {
    const struct stat before = status("/dev/null");
    EXPECT_EQ(write_output_file("/dev/null", TEXT), "");
    const struct stat after = status("/dev/null");
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_rdev, before.st_rdev);

    Scratch dir;  // and through a link, which stays a link
    ASSERT_EQ(::symlink("/dev/null", (dir / "out.csv").c_str()), 0);
    EXPECT_EQ(write_output_file(dir / "out.csv", TEXT), "");
    EXPECT_EQ(link_text(dir / "out.csv"), "/dev/null");
    EXPECT_EQ(dir.names(), std::set<std::string>{"out.csv"});
}

// The reader is there first, as a `cat pipe &` would be, so the write does not wait for one;
// the text is smaller than a pipe holds.
TEST(Devices, AFifoHandsTheTextToItsReader) {
    Scratch dir;
    const std::string fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(write_output_file(fifo, TEXT), "");
    EXPECT_EQ(read_all(reader), TEXT);
    ::close(reader);
    EXPECT_TRUE(S_ISFIFO(status(fifo).st_mode));
    EXPECT_EQ(dir.names(), std::set<std::string>{"pipe"});
}

// /dev/fd/N is the descriptor as it stands: an appending file is appended to, not emptied,
// and the file is the same file afterwards.
TEST(Descriptors, AreWrittenAsTheyStand) {
    // /proc/PID/fd/N too, the program's own PID: for a pipe, a link that only the system can
    // follow, to no path.
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
    const struct {
        std::string prefix;
        bool appending_file;  // else a pipe
    } cases[] = {
        {"/dev/fd/", false},
        {"/dev/fd/", true},
        {"/proc/self/fd/", false},
        {"/proc/self/fd/", true},
        {"/proc/thread-self/fd/", false},
        {"/proc/thread-self/fd/", true},
        {own, false},
        {own, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix + (c.appending_file ? " to an appending file" : " to a pipe"));
        Scratch dir;
        if (c.appending_file) {
            put(dir / "log.csv", "old\n", 0644);
            const ino_t inode = status(dir / "log.csv").st_ino;
            const int fd = ::open((dir / "log.csv").c_str(), O_WRONLY | O_APPEND);
            ASSERT_GE(fd, 0);
            EXPECT_EQ(write_output_file(c.prefix + std::to_string(fd), TEXT), "");
            ::close(fd);
            EXPECT_EQ(read_file(dir / "log.csv"), "old\n" + std::string(TEXT));
            EXPECT_EQ(status(dir / "log.csv").st_ino, inode);
            EXPECT_EQ(dir.names(), std::set<std::string>{"log.csv"});
        } else {
            int ends[2];
            ASSERT_EQ(::pipe(ends), 0);
            EXPECT_EQ(write_output_file(c.prefix + std::to_string(ends[1]), TEXT), "");
            ::close(ends[1]);
            EXPECT_EQ(read_all(ends[0]), TEXT);
            ::close(ends[0]);
        }
    }
}

// Standard output by each of its names, and by a link to one, in a child whose standard
// output appends to a file, as `>>` leaves it: appended to, for either writer (the descriptor
// is open already, whoever writes through it).
TEST(Descriptors, StandardOutputByItsNamesIsAppendedTo) {
    for (const Writer& writer : writers())
        for (const char* name : {"/proc/thread-self/fd/1", "/proc/self/fd/1", "/dev/fd/1",
                                 "/dev/stdout", "a link to /dev/stdout"}) {
            SCOPED_TRACE(std::string(name) + " written by " + writer.name);
            Scratch dir;
            put(dir / "log.csv", "old\n", 0644);
            std::set<std::string> names{"log.csv"};
            std::string path = name;
            if (path[0] != '/') {
                give(dir.path(), writer);
                path = dir / "out.csv";
                ASSERT_EQ(::symlink("/dev/stdout", path.c_str()), 0);
                names.insert("out.csv");
            }
            const std::string answer = in_child([&] {
                const int log = ::open((dir / "log.csv").c_str(), O_WRONLY | O_APPEND);
                if (log < 0 || ::dup2(log, STDOUT_FILENO) != STDOUT_FILENO || !become(writer))
                    return std::string("(no appending standard output)");
                return write_output_file(path, TEXT);
            });
            EXPECT_EQ(answer, "");
            EXPECT_EQ(read_file(dir / "log.csv"), "old\n" + std::string(TEXT));
            EXPECT_EQ(dir.names(), names);
        }
}

// Another process's descriptor, /proc/PID/fd/N, is a link that names an open file, not a
// path: the system follows it, by that name or through a link to it. Here the test's pipe,
// written by a child.
TEST(Descriptors, AnotherProcesssDescriptorIsFollowedByTheSystem) {
    for (const bool through_a_link : {false, true}) {
        SCOPED_TRACE(through_a_link ? "through a link" : "by its name");
        Scratch dir;
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        std::string path = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(ends[1]);
        if (through_a_link) {
            ASSERT_EQ(::symlink(path.c_str(), (dir / "out.csv").c_str()), 0);
            path = dir / "out.csv";
        }
        const std::string answer = in_child([&] {
            ::close(ends[0]);
            ::close(ends[1]);  // the child writes by the name alone
            return write_output_file(path, TEXT);
        });
        ::close(ends[1]);
        EXPECT_EQ(answer, "");
        EXPECT_EQ(read_pipe(ends[0]), TEXT);
        ::close(ends[0]);
    }
}

// And /dev/stderr the standard error: each is the pipe in the child, the other one /dev/null.
TEST(Descriptors, DevStdoutIsTheStandardOutput) {
    const struct {
        const char* name;
        int fd;
        int other;
    } cases[] = {
        {"/dev/stdout", STDOUT_FILENO, STDERR_FILENO},
        {"/dev/stderr", STDERR_FILENO, STDOUT_FILENO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, c.other);
            ::dup2(ends[1], c.fd);
            ::close(ends[0]);
            ::close(ends[1]);
            ::_exit(write_output_file(c.name, TEXT).empty() ? 0 : 1);
        }
        ::close(ends[1]);
        EXPECT_EQ(read_pipe(ends[0]), TEXT);
        ::close(ends[0]);
        const int wait_status = wait_for(child);
        EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0) << wait_status;
    }
}

// ---- Errors: the file and the system's reason, and nothing changed ----

TEST(Errors, NameTheFileAndTheReasonAndChangeNothing) {
    const std::string too_long = std::string(252, 'g') + ".csv";  // 256 bytes, over NAME_MAX
    const struct {
        const char* what;
        std::string path;  // '@' = the scratch folder
        const char* reason;
    } cases[] = {
        {"a full device", "/dev/full", "No space left on device"},
        {"a folder", "@/charts", "Is a directory"},
        {"a link to a folder", "@/to-charts", "Is a directory"},
        {"a free name ending in a slash", "@/new.csv/", "Is a directory"},
        {"a file used as a folder", "@/data.csv/out.csv", "Not a directory"},
        {"a missing folder", "@/nowhere/out.csv", "No such file or directory"},
        {"a link into a missing folder", "@/dangling", "No such file or directory"},
        {"a loop of links", "@/loop-a", "Too many levels of symbolic links"},
        {"a socket", "@/socket", "No such device or address"},
        {"a name over 255 bytes", "@/" + too_long, "File name too long"},
        {"an empty name", "", "No such file or directory"},
        {"a descriptor that is not open", "/dev/fd/987", "Bad file descriptor"},
        // The folders of descriptors, a name without a number.
        {"/dev/fd/ alone", "/dev/fd/", "Is a directory"},
        {"/proc/self/fd/ alone", "/proc/self/fd/", "Is a directory"},
        {"/proc/thread-self/fd/ alone", "/proc/thread-self/fd/", "Is a directory"},
    };
    for (const Writer& writer : writers())
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", written by " + writer.name);
            Scratch dir;
            give(dir.path(), writer);
            ASSERT_EQ(::mkdir((dir / "charts").c_str(), 0755), 0);
            put(dir / "data.csv", OLD, 0644);
            ASSERT_EQ(::symlink("charts", (dir / "to-charts").c_str()), 0);
            ASSERT_EQ(::symlink("nowhere/new.csv", (dir / "dangling").c_str()), 0);
            ASSERT_EQ(::symlink("loop-b", (dir / "loop-a").c_str()), 0);
            ASSERT_EQ(::symlink("loop-a", (dir / "loop-b").c_str()), 0);
            {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                const std::string socket_path = dir / "socket";
                ASSERT_LT(socket_path.size(), sizeof address.sun_path);
                std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
                ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address),
                          0);
                ::close(fd);
            }
            for (const std::string& name : dir.names())
                give(dir / name, writer);
            const std::set<std::string> before = dir.names();
            const std::string path = c.path[0] == '@' ? dir.path() + c.path.substr(1) : c.path;

            EXPECT_EQ(in_child([&] {
                          return become(writer) ? write_output_file(path, TEXT)
                                                : "(not the writer)";
                      }),
                      cannot(path, c.reason));
            EXPECT_EQ(dir.names(), before);
            EXPECT_EQ(read_file(dir / "data.csv"), OLD);
            EXPECT_TRUE(S_ISSOCK(status(dir / "socket").st_mode));
        }
}

// A file-size limit of 30 bytes stops the 44-byte text in its second half (22 bytes each),
// as a full disk would. With SIGXFSZ ignored, as the atlas ignores it, the write says why;
// left to its default, the signal ends the writer. Either way the old file stays whole and
// no temporary is left, for either writer and either kind of temporary.
TEST(Errors, AFileSizeLimitLeavesTheOldFileAndNoTemporary) {
    struct Case {
        Writer writer;
        bool named, exists, ignored;
    };
    std::vector<Case> cases;
    for (const Writer& writer : writers())
        for (const bool named : UNNAMED_AND_NAMED)
            for (const bool exists : {true, false})
                for (const bool ignored : {true, false})
                    cases.push_back({writer, named, exists, ignored});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writer.name + ", " + kind_of_temporary(c.named) +
                     (c.exists ? ", over an old file" : ", under a free name") +
                     (c.ignored ? ", SIGXFSZ ignored" : ", SIGXFSZ at its default"));
        Scratch dir;
        const std::string target = writers_target(dir, c.writer, c.exists);
        const ChildEnd end = run_in_child([&] {
            no_core();
            ::signal(SIGXFSZ, c.ignored ? SIG_IGN : SIG_DFL);
            const rlimit limit{30, 30};
            if (!become(c.writer) || ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return std::string("(no limit)");
            set_output_file_unnamed_temporaries(!c.named);
            return write_output_file(target, TEXT);
        });
        if (c.ignored) {
            EXPECT_EQ(ending(end.wait_status), "exit 0");
            EXPECT_EQ(end.answer, cannot(target, "File too large"));
        } else {
            EXPECT_EQ(ending(end.wait_status), std::string("signal ") + strsignal(SIGXFSZ));
        }
        EXPECT_EQ(dir.names(),
                  c.exists ? std::set<std::string>{"out.csv"} : std::set<std::string>{});
        if (c.exists) {
            EXPECT_EQ(read_file(target), OLD);
        }
    }
}

// Written in place, a file has no old copy to keep: a failed write leaves in it what was
// written before the failure, as `>` leaves it. Under a limit of 30 bytes that is the first 30
// of the text, "name,galaxy,x,y\nLave,1,20,173\n".
TEST(Errors, AFailedWriteInPlaceLeavesWhatWasWrittenBeforeIt) {
    const std::string first_30 = "name,galaxy,x,y\nLave,1,20,173\n";
    ASSERT_EQ(first_30, TEXT.substr(0, 30));
    for (const Writer& writer : writers())
        for (const bool folder_closed : {false, true}) {
            // The writer's own file in a folder closed to it: root opens every folder.
            if (folder_closed && !writer.gives_up_root) continue;
            SCOPED_TRACE(writer.name + (folder_closed ? ", its file in a folder closed to it"
                                                      : ", a file with two names"));
            Scratch dir;
            const std::string target = dir / "out.csv";
            put(target, OLD, 0644);
            give(target, writer);
            std::set<std::string> names{"out.csv"};
            if (folder_closed) {
                ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
            } else {
                give(dir.path(), writer);
                ASSERT_EQ(::link(target.c_str(), (dir / "other.csv").c_str()), 0);
                names.insert("other.csv");
            }
            const std::string message = in_child([&] {
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{30, 30};
                if (!become(writer) || ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    return std::string("(no limit)");
                return write_output_file(target, TEXT);
            });
            EXPECT_EQ(message, cannot(target, "File too large"));
            EXPECT_EQ(read_file(target), first_30);
            EXPECT_EQ(dir.names(), names);
        }
}

// ---- As root: device nodes, other owners, and the user nobody ----

TEST(AsRoot, ScratchDeviceNodesAreWrittenInPlace) {
    if (!as_root()) GTEST_SKIP() << "mknod needs root";
    const struct {
        const char* what;
        mode_t kind;
        unsigned major, minor;
        std::optional<const char*> reason;  // none: written
    } cases[] = {
        {"a character device like /dev/null (1:3)", S_IFCHR, 1, 3, {}},
        {"a character device like /dev/zero (1:5)", S_IFCHR, 1, 5, {}},
        {"a character device like /dev/full (1:7)", S_IFCHR, 1, 7, "No space left on device"},
        // Major 0 has no block driver: opening it fails, and the node must stay.
        {"a block device without a driver (0:0)", S_IFBLK, 0, 0, "No such device or address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch dir;
        const std::string node = dir / "device";
        ASSERT_EQ(::mknod(node.c_str(), c.kind | 0666, makedev(c.major, c.minor)), 0)
            << std::strerror(errno);
        const ino_t inode = status(node).st_ino;
        EXPECT_EQ(write_output_file(node, TEXT), c.reason ? cannot(node, *c.reason) : "");
        const struct stat after = status(node);
        EXPECT_EQ(after.st_mode & S_IFMT, c.kind);
        EXPECT_EQ(after.st_rdev, makedev(c.major, c.minor));
        EXPECT_EQ(after.st_ino, inode);
        EXPECT_EQ(dir.names(), std::set<std::string>{"device"});
    }
}

// The owner goes first and the mode after it: a change of owner clears the set-id bits.
TEST(AsRoot, AReplacedFileKeepsItsOwnerAndGroup) {
    if (!as_root()) GTEST_SKIP() << "giving a file to another user needs root";
    const struct {
        uid_t uid;
        gid_t gid;
        mode_t mode;
    } cases[] = {
        {12345, 23456, 0640},
        {12345, 23456, 06750},
        {0, 23456, 0604},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.uid) + ":" + std::to_string(c.gid) + " " + octal(c.mode));
        Scratch dir;
        const std::string target = dir / "out.csv";
        put(target, OLD, 0600);
        ASSERT_EQ(::chown(target.c_str(), c.uid, c.gid), 0);
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        const ino_t inode = status(target).st_ino;

        EXPECT_EQ(write_output_file(target, TEXT), "");
        const struct stat after = status(target);
        EXPECT_EQ(read_file(target), TEXT);
        EXPECT_NE(after.st_ino, inode);
        EXPECT_EQ(after.st_uid, c.uid);
        EXPECT_EQ(after.st_gid, c.gid);
        EXPECT_EQ(octal(after.st_mode & 07777), octal(c.mode));
        EXPECT_EQ(dir.names(), std::set<std::string>{"out.csv"});
    }
}

// What the shell's `>` makes of `target` for `writer`: true when it writes it.
bool shell_writes(const std::string& target, const Writer& writer) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        if (!become(writer)) ::_exit(3);
        ::execl("/bin/sh", "sh", "-c", "printf %s \"$1\" > \"$2\"", "sh", "text", target.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const int wait_status = wait_for(child);
    return WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0;
}

// Root and the user nobody writing to files of root's and of nobody's. Whether a file may be
// written is the system's to say, as it says for the shell's `>`, which tries each row too, in
// a folder set up the same way: a read-only file is written by root and refused to nobody,
// and nobody's own file in a folder closed to it is written in place. A file the writer may
// write but whose owner it cannot keep is written in place; a replacement needs the folder.
TEST(AsRoot, WhoMayWriteIsDecidedAsForTheShellsRedirection) {
    if (!as_root()) GTEST_SKIP() << "becoming nobody needs root";
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no user nobody";
    const Writer root = writers().front();
    const Writer as_nobody{"nobody", nobody->pw_uid, nobody->pw_gid, true};

    enum Owner { NONE, ROOT, NOBODY, NOBODY_IN_ROOTS_GROUP, ROOT_IN_NOBODYS_GROUP };
    const struct {
        const char* what;
        bool by_nobody;
        mode_t folder;  // root's
        Owner owner;
        mode_t mode;
        const char* reason;  // null: written
        bool replaced;       // else in place
        // The mode after, where a write by the writer changes it: one without root's
        // privilege loses the set-user bit, and the set-group bit where its group may run it,
        // as `>` clears them; else `mode`.
        std::optional<mode_t> after = {};
    } cases[] = {
        {"root, its read-only file", false, 0755, ROOT, 0444, nullptr, true},
        {"root, nobody's read-only file", false, 0755, NOBODY, 0444, nullptr, true},
        {"root, a file of mode 0000", false, 0755, ROOT, 0000, nullptr, true},
        {"nobody, root's file open to all, folder open to all", true, 0777, ROOT, 0666, nullptr,
         false},
        {"nobody, root's file open to all, folder closed to nobody", true, 0755, ROOT, 0666,
         nullptr, false},
        {"nobody, root's file open to all, sticky folder like /tmp", true, 01777, ROOT, 0666,
         nullptr, false},
        // nobody's group is not enough: nobody cannot give the file back to root.
        {"nobody, root's file in nobody's group, folder closed to nobody", true, 0755,
         ROOT_IN_NOBODYS_GROUP, 0666, nullptr, false},
        {"nobody, its file in root's group, folder open to all", true, 0777, NOBODY_IN_ROOTS_GROUP,
         0664, nullptr, false},
        {"nobody, root's file closed to nobody", true, 0777, ROOT, 0644, "Permission denied",
         false},
        {"nobody, a new file, folder closed to nobody", true, 0755, NONE, 0, "Permission denied",
         false},
        {"nobody, its file, folder closed to nobody", true, 0755, NOBODY, 0644, nullptr, false},
        {"nobody, its read-only file, folder open to all", true, 0777, NOBODY, 0444,
         "Permission denied", false},
        {"nobody, its read-only file, folder closed to nobody", true, 0755, NOBODY, 0444,
         "Permission denied", false},
        {"nobody, its file, folder open to all", true, 0777, NOBODY, 0640, nullptr, true},
        {"nobody, its set-id file, folder open to all", true, 0777, NOBODY, 06750, nullptr, true,
         0750},
        {"nobody, its set-group file its group may not run, folder open to all", true, 0777, NOBODY,
         02740, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Writer& writer = c.by_nobody ? as_nobody : root;
        // The same folder twice: one for the shell, one for the atlas.
        auto set_up = [&](const Scratch& dir) {
            const std::string target = dir / "out.csv";
            if (c.owner != NONE) {
                put(target, OLD, c.mode);
                const uid_t uid =
                    c.owner == ROOT || c.owner == ROOT_IN_NOBODYS_GROUP ? 0 : nobody->pw_uid;
                const gid_t gid =
                    c.owner == NOBODY || c.owner == ROOT_IN_NOBODYS_GROUP ? nobody->pw_gid : 0;
                EXPECT_EQ(::chown(target.c_str(), uid, gid), 0);
                EXPECT_EQ(::chmod(target.c_str(), c.mode), 0);
            }
            EXPECT_EQ(::chmod(dir.path().c_str(), c.folder), 0);
            return target;
        };
        const mode_t mode_after = c.after.value_or(c.mode);
        {
            Scratch shell_dir;
            const std::string shell_target = set_up(shell_dir);
            EXPECT_EQ(shell_writes(shell_target, writer), c.reason == nullptr)
                << "the shell's > decides otherwise";
            if (c.owner != NONE) {
                EXPECT_EQ(octal(status(shell_target).st_mode & 07777), octal(mode_after))
                    << "the shell's > leaves another mode";
            }
        }
        Scratch dir;
        const std::string target = set_up(dir);
        struct stat before {};
        if (c.owner != NONE) before = status(target);

        const std::string message = in_child([&] {
            if (!become(writer)) return std::string("(could not become the writer)");
            ::umask(022);
            return write_output_file(target, TEXT);
        });

        EXPECT_EQ(message, c.reason ? cannot(target, c.reason) : "");
        if (c.owner == NONE) {
            EXPECT_EQ(dir.names(), std::set<std::string>{});
            continue;
        }
        EXPECT_EQ(dir.names(), std::set<std::string>{"out.csv"});
        const struct stat after = status(target);
        EXPECT_EQ(read_file(target), c.reason ? OLD : TEXT);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(octal(after.st_mode & 07777), octal(mode_after));
        if (c.replaced)
            EXPECT_NE(after.st_ino, before.st_ino);
        else
            EXPECT_EQ(after.st_ino, before.st_ino);
    }
}

// A file's extended attributes by name, links not followed: its ACL among them.
std::map<std::string, std::string> attributes(const std::string& path) {
    std::map<std::string, std::string> out;
    char names[4096];
    const ssize_t size = ::llistxattr(path.c_str(), names, sizeof names);
    for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
        char value[4096];
        const ssize_t got = ::lgetxattr(path.c_str(), names + at, value, sizeof value);
        out[names + at] =
            got < 0 ? "(unreadable)" : std::string(value, static_cast<std::size_t>(got));
    }
    return out;
}

// An ACL as the kernel keeps it in system.posix_acl_access and system.posix_acl_default:
// version 2, then each entry's tag, permissions (r 4, w 2, x 1) and id, little-endian, in
// the order of their tags.
struct AclEntry {
    std::uint16_t tag;
    std::uint16_t permissions;
    std::uint32_t id;
};
constexpr std::uint16_t ACL_OWNER = 0x01, ACL_USER = 0x02, ACL_GROUP = 0x04, ACL_MASK = 0x10,
                        ACL_OTHERS = 0x20;
constexpr std::uint32_t NO_ID = 0xffffffff;
std::string acl(std::initializer_list<AclEntry> entries) {
    std::string bytes;
    auto little = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes += static_cast<char>((value >> (8 * i)) & 0xff);
    };
    little(2, 4);
    for (const AclEntry& e : entries) {
        little(e.tag, 2);
        little(e.permissions, 2);
        little(e.id, 4);
    }
    return bytes;
}

// The file capabilities of a program that may bind low ports (CAP_NET_BIND_SERVICE, 10):
// version 2, its permitted set, nothing inheritable.
std::string bind_capability() {
    std::string bytes;
    for (const std::uint32_t word : {0x02000000u, 1u << 10, 0u, 0u, 0u})
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((word >> (8 * i)) & 0xff);
    return bytes;
}

// The writer's own file, of mode 0640 in a folder of its own, carrying an ACL or extended
// attributes: the shell's `>` writes that very file and keeps all it carries but the file
// capabilities, which the kernel removes on any write; the atlas's new file carries the same,
// with the same mode. The ACL grants user 12345 more than the file's group has, so the
// file's group bits show the ACL's mask, rw-: 0660 before as after, the group's own entry
// staying r--. A folder's default ACL, which the new file would inherit, is not carried onto
// a file that had none. Each is replaced, not written in place: the new file carries it.
TEST(AsRoot, WhatTheShellsRedirectionKeepsTheNewFileCarries) {
    if (!as_root()) GTEST_SKIP() << "becoming nobody and setting trusted attributes need root";
    using Attributes = std::map<std::string, std::string>;
    constexpr std::uint32_t OTHER = 12345;
    const std::string grant = acl({{ACL_OWNER, 6, NO_ID},
                                   {ACL_USER, 6, OTHER},
                                   {ACL_GROUP, 4, NO_ID},
                                   {ACL_MASK, 6, NO_ID},
                                   {ACL_OTHERS, 0, NO_ID}});
    const std::string folder_grant = acl({{ACL_OWNER, 7, NO_ID},
                                          {ACL_USER, 7, OTHER},
                                          {ACL_GROUP, 5, NO_ID},
                                          {ACL_MASK, 7, NO_ID},
                                          {ACL_OTHERS, 5, NO_ID}});
    const struct {
        const char* what;
        Attributes file;    // put on the file
        Attributes folder;  // put on its folder
        bool root_only;     // only root sees them
        mode_t after;
        Attributes kept;
    } cases[] = {
        {"an ACL granting another user more than the group",
         {{"system.posix_acl_access", grant}},
         {},
         false,
         0660,
         {{"system.posix_acl_access", grant}}},
        {"a user attribute", {{"user.galaxy", "1"}}, {}, false, 0640, {{"user.galaxy", "1"}}},
        {"an ACL and a user attribute",
         {{"system.posix_acl_access", grant}, {"user.galaxy", "1"}},
         {},
         false,
         0660,
         {{"system.posix_acl_access", grant}, {"user.galaxy", "1"}}},
        {"a trusted attribute",
         {{"trusted.chart", "lave"}},
         {},
         true,
         0640,
         {{"trusted.chart", "lave"}}},
        {"file capabilities", {{"security.capability", bind_capability()}}, {}, false, 0640, {}},
        {"a folder's default ACL, and none on the file",
         {},
         {{"system.posix_acl_default", folder_grant}},
         false,
         0640,
         {}},
    };
    struct Run {
        Writer writer;
        bool named;
    };
    std::vector<Run> runs;
    for (const Writer& writer : writers())
        for (const bool named : UNNAMED_AND_NAMED)
            runs.push_back({writer, named});
    for (const Run& run : runs)
        for (const auto& c : cases) {
            // Named, for the lambdas below to take them.
            const Writer& writer = run.writer;
            const bool named = run.named;
            if (c.root_only && writer.gives_up_root) continue;
            SCOPED_TRACE(std::string(c.what) + ", written by " + writer.name + " through " +
                         kind_of_temporary(named));
            auto set_up = [&](const Scratch& dir) {
                const std::string target = writers_target(dir, writer, true);
                EXPECT_EQ(::chmod(target.c_str(), 0640), 0);
                for (const auto& [name, value] : c.file)
                    EXPECT_EQ(
                        ::setxattr(target.c_str(), name.c_str(), value.data(), value.size(), 0), 0)
                        << name << ": " << std::strerror(errno);
                for (const auto& [name, value] : c.folder)
                    EXPECT_EQ(
                        ::setxattr(dir.path().c_str(), name.c_str(), value.data(), value.size(), 0),
                        0)
                        << name << ": " << std::strerror(errno);
                return target;
            };
            {
                Scratch shell_dir;
                const std::string target = set_up(shell_dir);
                EXPECT_TRUE(shell_writes(target, writer));
                EXPECT_EQ(read_file(target), "text");
                EXPECT_EQ(attributes(target), c.kept) << "the shell's > keeps otherwise";
                EXPECT_EQ(octal(status(target).st_mode & 07777), octal(c.after));
            }
            Scratch dir;
            const std::string target = set_up(dir);
            const struct stat before = status(target);

            EXPECT_EQ(in_child([&] {
                          set_output_file_unnamed_temporaries(!named);
                          return become(writer) ? write_output_file(target, TEXT)
                                                : "(could not become it)";
                      }),
                      "");

            const struct stat after = status(target);
            EXPECT_EQ(read_file(target), TEXT);
            EXPECT_NE(after.st_ino, before.st_ino) << "written in place, not replaced";
            EXPECT_EQ(attributes(target), c.kept);
            EXPECT_EQ(octal(after.st_mode & 07777), octal(c.after));
            EXPECT_EQ(after.st_uid, writer.uid);
            EXPECT_EQ(after.st_gid, before.st_gid);
            EXPECT_EQ(dir.names(), std::set<std::string>{"out.csv"});
        }
}

// Mounts `source` on `target` (mount --bind) while it lives.
class BindMount {
  public:
    BindMount(const std::string& source, const std::string& target) : target_(target) {
        if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0)
            error_ = std::strerror(errno);
    }
    ~BindMount() {
        if (error_.empty()) ::umount2(target_.c_str(), MNT_DETACH);
    }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;
    const std::string& error() const { return error_; }

  private:
    std::string target_;
    std::string error_;
};

// A file mounted on the name (mount --bind) cannot be renamed over (EBUSY): the shell's `>`
// writes the mounted file, and so does the atlas, in place, leaving the mount as it was, the
// file under it untouched and no temporary behind. The mounts are made in a mount namespace
// of the test's own, so that no other process sees them.
TEST(AsRoot, AFileMountedOnTheNameIsWrittenInPlace) {
    if (!as_root()) GTEST_SKIP() << "mounting needs root";
    if (::unshare(CLONE_NEWNS) != 0)
        GTEST_SKIP() << "no mount namespace of the test's own: " << std::strerror(errno);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "mounts would be seen outside the test: " << std::strerror(errno);
    for (const Writer& writer : writers()) {
        SCOPED_TRACE("written by " + writer.name);
        for (const bool shell : {true, false}) {
            SCOPED_TRACE(shell ? "the shell's >" : "the atlas");
            Scratch dir;
            Scratch elsewhere;
            const std::string target = writers_target(dir, writer, true);
            const std::string mounted = elsewhere / "mounted.csv";
            put(mounted, OLD, 0644);
            give(mounted, writer);
            const ino_t inode = status(mounted).st_ino;
            {
                const BindMount mount(mounted, target);
                if (!mount.error().empty()) GTEST_SKIP() << "mount --bind: " << mount.error();
                ASSERT_EQ(status(target).st_ino, inode);
                if (shell) {
                    EXPECT_TRUE(shell_writes(target, writer));
                } else {
                    EXPECT_EQ(in_child([&] {
                                  return become(writer) ? write_output_file(target, TEXT)
                                                        : "(could not become it)";
                              }),
                              "");
                }
                EXPECT_EQ(status(target).st_ino, inode) << "the mount is gone";
                EXPECT_EQ(read_file(mounted), shell ? "text" : std::string(TEXT));
                EXPECT_EQ(dir.names(), std::set<std::string>{"out.csv"});
            }
            EXPECT_EQ(read_file(target), OLD) << "the file under the mount was written";
            EXPECT_EQ(status(mounted).st_ino, inode);
        }
    }
}

// What the kernel's setting fs.protected_NAME says on this machine: 0 (off), 1 or 2; -1 where
// it cannot be read.
int kernel_setting(const char* name) {
    std::ifstream file(std::string("/proc/sys/fs/protected_") + name);
    int level = -1;
    file >> level;
    return file ? level : -1;
}

// In a sticky folder that anyone may write, as /tmp, a link is followed and a file or FIFO
// opened only where the kernel's protection of such folders (fs.protected_symlinks,
// fs.protected_regular and fs.protected_fifos) allows it: by the link's or the file's owner,
// or where the folder's owner owns it. So a link that another user planted there cannot make
// root write a file of root's elsewhere, whatever the machine's settings: not as the last name
// of the path, not as a folder in the middle of it, nor reached through a link of the
// writer's own. User 12345 stands for another user. The shell's `>` tries each row too, in a
// folder set up the same way: where the kernel's setting is on it refuses what the atlas
// refuses, and where it is off it writes, the atlas refusing all the same.
TEST(AsRoot, ASharedStickyFolderIsGuardedAsTheKernelGuardsIt) {
    if (!as_root()) GTEST_SKIP() << "files of other users need root";
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no user nobody";
    const Writer root = writers().front();
    const Writer as_nobody{"nobody", nobody->pw_uid, nobody->pw_gid, true};
    constexpr uid_t OTHER = 12345;
    enum Who { ROOT, NOBODY, OTHER_USER };
    // What shared/out.csv is, and the path written.
    enum Thing {
        LINK,          // a link to ../safe/data.csv; shared/out.csv written
        FILE,          // a file; shared/out.csv written
        FIFO,          // a FIFO, with a reader; shared/out.csv written
        FOLDER_LINK,   // a link to ../safe; shared/out.csv/data.csv written
        THROUGH_LINK,  // a link to ../safe; written through mine.csv, the writer's own link
                       // beside shared/, to shared/out.csv/data.csv
    };
    const struct {
        const char* what;
        Who writer;
        mode_t folder;
        Who folder_owner;
        Thing thing;
        Who owner;  // of the link, the file or the FIFO
        bool refused;
    } cases[] = {
        {"root, another user's link", ROOT, 01777, ROOT, LINK, OTHER_USER, true},
        {"root, its own link", ROOT, 01777, ROOT, LINK, ROOT, false},
        {"root, a link of the folder's owner", ROOT, 01777, OTHER_USER, LINK, OTHER_USER, false},
        {"root, another user's link, the folder sticky but not open to all", ROOT, 01755, ROOT,
         LINK, OTHER_USER, false},
        {"root, another user's link, the folder open to all but not sticky", ROOT, 0777, ROOT, LINK,
         OTHER_USER, false},
        {"nobody, another user's link", NOBODY, 01777, ROOT, LINK, OTHER_USER, true},
        {"nobody, its own link", NOBODY, 01777, ROOT, LINK, NOBODY, false},
        {"root, another user's file", ROOT, 01777, ROOT, FILE, OTHER_USER, true},
        {"root, its own file", ROOT, 01777, ROOT, FILE, ROOT, false},
        {"root, a file of the folder's owner", ROOT, 01777, OTHER_USER, FILE, OTHER_USER, false},
        {"root, another user's file, the folder not sticky", ROOT, 0777, ROOT, FILE, OTHER_USER,
         false},
        {"nobody, another user's file", NOBODY, 01777, ROOT, FILE, OTHER_USER, true},
        {"nobody, its own file", NOBODY, 01777, ROOT, FILE, NOBODY, false},
        {"root, another user's FIFO", ROOT, 01777, ROOT, FIFO, OTHER_USER, true},
        {"root, its own FIFO", ROOT, 01777, ROOT, FIFO, ROOT, false},
        {"root, a FIFO of the folder's owner", ROOT, 01777, OTHER_USER, FIFO, OTHER_USER, false},
        {"root, another user's FIFO, the folder not sticky", ROOT, 0777, ROOT, FIFO, OTHER_USER,
         false},
        {"nobody, another user's FIFO", NOBODY, 01777, ROOT, FIFO, OTHER_USER, true},
        {"nobody, its own FIFO", NOBODY, 01777, ROOT, FIFO, NOBODY, false},
        {"root, another user's link as a folder in the path", ROOT, 01777, ROOT, FOLDER_LINK,
         OTHER_USER, true},
        {"root, its own link as a folder in the path", ROOT, 01777, ROOT, FOLDER_LINK, ROOT, false},
        {"root, a link of the folder's owner as a folder in the path", ROOT, 01777, OTHER_USER,
         FOLDER_LINK, OTHER_USER, false},
        {"root, another user's link as a folder, the folder not sticky", ROOT, 0777, ROOT,
         FOLDER_LINK, OTHER_USER, false},
        {"nobody, another user's link as a folder in the path", NOBODY, 01777, ROOT, FOLDER_LINK,
         OTHER_USER, true},
        {"nobody, its own link as a folder in the path", NOBODY, 01777, ROOT, FOLDER_LINK, NOBODY,
         false},
        {"root, another user's link reached through its own", ROOT, 01777, ROOT, THROUGH_LINK,
         OTHER_USER, true},
        {"root, its own link reached through its own", ROOT, 01777, ROOT, THROUGH_LINK, ROOT,
         false},
        {"nobody, another user's link reached through its own", NOBODY, 01777, ROOT, THROUGH_LINK,
         OTHER_USER, true},
    };
    auto uid_of = [&](Who who) { return who == ROOT ? 0 : who == NOBODY ? nobody->pw_uid : OTHER; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Writer& writer = c.writer == ROOT ? root : as_nobody;
        // The same folder twice: one for the shell, one for the atlas. The writer's file is
        // safe/data.csv in safe/, a folder closed to all but the writer, where the links lead.
        struct SetUp {
            std::string target;   // the path written
            std::string written;  // the file the text goes to, unless refused
            int reader = -1;      // the FIFO's
        };
        auto set_up = [&](const Scratch& dir) {
            SetUp s;
            EXPECT_EQ(::chmod(dir.path().c_str(), 0755), 0);
            const std::string shared = dir / "shared";
            const std::string safe = dir / "safe";
            EXPECT_EQ(::mkdir(shared.c_str(), 0700), 0);
            EXPECT_EQ(::mkdir(safe.c_str(), 0700), 0);
            put(safe + "/data.csv", OLD, 0666);
            give(safe, writer);
            give(safe + "/data.csv", writer);
            const std::string thing = shared + "/out.csv";
            s.target = thing;
            s.written = safe + "/data.csv";
            switch (c.thing) {
                case LINK:
                    EXPECT_EQ(::symlink("../safe/data.csv", thing.c_str()), 0);
                    break;
                case FILE:
                    put(thing, OLD, 0666);
                    s.written = thing;
                    break;
                case FIFO:
                    EXPECT_EQ(::mkfifo(thing.c_str(), 0666), 0);
                    EXPECT_EQ(::chmod(thing.c_str(), 0666), 0);
                    s.reader = ::open(thing.c_str(), O_RDONLY | O_NONBLOCK);
                    EXPECT_GE(s.reader, 0);
                    s.written = "";
                    break;
                case FOLDER_LINK:
                case THROUGH_LINK:
                    EXPECT_EQ(::symlink("../safe", thing.c_str()), 0);
                    s.target = thing + "/data.csv";
                    if (c.thing == THROUGH_LINK) {
                        s.target = dir / "mine.csv";
                        EXPECT_EQ(::symlink("shared/out.csv/data.csv", s.target.c_str()), 0);
                        give(s.target, writer);
                    }
                    break;
            }
            EXPECT_EQ(::lchown(thing.c_str(), uid_of(c.owner), 0), 0);
            EXPECT_EQ(::chown(shared.c_str(), uid_of(c.folder_owner), 0), 0);
            EXPECT_EQ(::chmod(shared.c_str(), c.folder), 0);
            return s;
        };
        // The text a FIFO's reader got, or the file's.
        auto landed = [&](const SetUp& s) {
            return s.reader >= 0 ? read_all(s.reader) : read_file(s.written);
        };
        const char* setting = c.thing == FILE ? "regular" : c.thing == FIFO ? "fifos" : "symlinks";
        const int level = kernel_setting(setting);
        {
            Scratch shell_dir;
            const SetUp s = set_up(shell_dir);
            const bool kernel_refuses = c.refused && level >= 1;
            EXPECT_EQ(shell_writes(s.target, writer), !kernel_refuses)
                << "fs.protected_" << setting << " is " << level << " here";
            EXPECT_EQ(landed(s), kernel_refuses ? std::string(s.reader >= 0 ? "" : OLD) : "text");
            if (s.reader >= 0) ::close(s.reader);
        }
        Scratch dir;
        const SetUp s = set_up(dir);
        const std::set<std::string> before = dir.names();

        const std::string message = in_child([&] {
            return become(writer) ? write_output_file(s.target, TEXT) : "(could not become it)";
        });

        EXPECT_EQ(message, c.refused ? cannot(s.target, "Permission denied") : "");
        const std::string_view nothing = s.reader >= 0 ? "" : OLD;
        EXPECT_EQ(landed(s), c.refused ? nothing : TEXT);
        if (s.reader >= 0) ::close(s.reader);
        if (s.written != dir / "safe/data.csv") {
            EXPECT_EQ(read_file(dir / "safe/data.csv"), OLD);
        }
        EXPECT_EQ(dir.names(), before);
    }
}

// ---- Signals: no temporary left, and the atlas still dies by the signal ----

int g_midway_report = -1;  // the child tells the test, through this pipe, that it is midway

// Says which kind of temporary is being written, 'n' named or 'u' unnamed, then waits for the
// signal.
void report_and_wait(const char* temporary) {
    const char word = temporary ? 'n' : 'u';
    const ssize_t sent = ::write(g_midway_report, &word, 1);
    (void)sent;
    for (;;)
        ::pause();
}

int g_raised = 0;  // the signal that raise_on_self sends

void raise_on_self(const char*) {
    ::raise(g_raised);
}

void callers_own_handler(int) {}

// The child's word that it is midway through a temporary, or 0 after ten seconds.
char midway(int report) {
    pollfd ready{report, POLLIN, 0};
    char word = 0;
    if (::poll(&ready, 1, 10000) != 1 || ::read(report, &word, 1) != 1) return 0;
    return word;
}

// Whether `child` holds open a file of `folder` that has no name: an unnamed temporary, which
// /proc shows as "FOLDER/#INODE (deleted)".
bool holds_an_unnamed_file(pid_t child, const std::string& folder) {
    std::error_code error;
    for (fs::directory_iterator entry("/proc/" + std::to_string(child) + "/fd", error), end;
         !error && entry != end; entry.increment(error)) {
        const std::string target = link_text(entry->path().string());
        const std::string tail = " (deleted)";
        if (target.compare(0, folder.size() + 2, folder + "/#") == 0 &&
            target.size() > tail.size() &&
            target.compare(target.size() - tail.size(), tail.size(), tail) == 0)
            return true;
    }
    return false;
}

// Each signal whose default ends the process, sent while the temporary exists: the writer
// dies by that signal, and the folder is as it was, for either writer and either kind of
// temporary. A named temporary lies beside the file, no longer than its name; an unnamed one
// has no name at all. No core is dumped (a limit of 0).
TEST(Signals, DuringAWriteTakeTheTemporaryWithThem) {
    struct Case {
        int signal_number;
        bool exists;  // out.csv is there before the write
    };
    std::vector<Case> rows{{SIGTERM, false}, {SIGUSR1, false}};
    for (const int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE,
                        SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGSYS, SIGRTMIN, SIGRTMAX})
        rows.push_back({s, true});
    struct Run {
        Writer writer;
        bool named;
        Case c;
    };
    std::vector<Run> runs;
    for (const Writer& writer : writers())
        for (const bool named : UNNAMED_AND_NAMED)
            for (const Case& c : rows)
                runs.push_back({writer, named, c});
    for (const auto& [writer, named, c] : runs) {
        SCOPED_TRACE(std::string(strsignal(c.signal_number)) + (c.exists ? ", old file" : "") +
                     ", " + kind_of_temporary(named) + ", written by " + writer.name);
        Scratch dir;
        const std::string target = writers_target(dir, writer, c.exists);
        const std::set<std::string> before = dir.names();
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(report[0]);
            no_core();
            ::signal(c.signal_number, SIG_DFL);  // whatever the test's runner left it as
            if (!become(writer)) ::_exit(3);
            g_midway_report = report[1];
            set_output_file_midway_hook(report_and_wait);
            set_output_file_unnamed_temporaries(!named);
            write_output_file(target, TEXT);
            ::_exit(0);
        }
        ::close(report[1]);
        const char word = midway(report[0]);
        ::close(report[0]);
        if (word == 'n') {
            const std::set<std::string> names = dir.names();
            EXPECT_EQ(names.size(), before.size() + 1);
            for (const std::string& name : names)
                EXPECT_LE(name.size(), 7u) << name;
        } else if (word == 'u') {
            EXPECT_EQ(dir.names(), before);
            EXPECT_TRUE(holds_an_unnamed_file(child, dir.path()));
        }
        ::kill(child, word ? c.signal_number : SIGKILL);
        const int wait_status = wait_for(child);
        ASSERT_TRUE(word) << "the child never got midway: " << ending(wait_status);
        EXPECT_EQ(word, named ? 'n' : 'u');
        EXPECT_EQ(ending(wait_status), std::string("signal ") + strsignal(c.signal_number));
        EXPECT_EQ(dir.names(), before);
        if (c.exists) {
            EXPECT_EQ(read_file(target), OLD);
        }
    }
}

// SIGKILL, which nothing can catch, leaves a named temporary where it is, as the manual says:
// one name more in the folder, a dot and six characters for out.csv; an unnamed one leaves
// nothing. The old file is whole either way.
TEST(Signals, SigkillLeavesANamedTemporaryOnly) {
    for (const bool named : UNNAMED_AND_NAMED) {
        SCOPED_TRACE(kind_of_temporary(named));
        Scratch dir;
        const std::string target = dir / "out.csv";
        put(target, OLD, 0644);
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(report[0]);
            g_midway_report = report[1];
            set_output_file_midway_hook(report_and_wait);
            set_output_file_unnamed_temporaries(!named);
            write_output_file(target, TEXT);
            ::_exit(0);
        }
        ::close(report[1]);
        const char word = midway(report[0]);
        ::close(report[0]);
        ::kill(child, SIGKILL);
        EXPECT_EQ(ending(wait_for(child)), std::string("signal ") + strsignal(SIGKILL));
        ASSERT_EQ(word, named ? 'n' : 'u');
        std::set<std::string> left = dir.names();
        left.erase("out.csv");
        if (named) {
            ASSERT_EQ(left.size(), 1u);
            EXPECT_EQ(left.begin()->size(), 7u);
            EXPECT_EQ(left.begin()->front(), '.');
        } else {
            EXPECT_EQ(left, std::set<std::string>{});
        }
        EXPECT_EQ(read_file(target), OLD);
    }
}

// No hook this time: a text big enough to take a while, and the signal sent as soon as its
// named temporary shows in the folder.
TEST(Signals, DuringALargeWriteTakeTheTemporaryWithThem) {
    Scratch dir;
    const std::string target = dir / "out.csv";
    put(target, OLD, 0644);
    const std::string large(std::size_t{64} << 20, 'x');
    const pid_t child = ::fork();
    if (child == 0) {
        set_output_file_unnamed_temporaries(false);
        ::_exit(write_output_file(target, large).empty() ? 0 : 1);
    }
    bool seen = false;
    bool ended = false;
    int wait_status = 0;
    const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
    while (!seen && !ended && std::chrono::steady_clock::now() < deadline) {
        ended = ::waitpid(child, &wait_status, WNOHANG) == child;
        if (!ended) seen = dir.names().size() > 1;
    }
    if (!ended) {
        ::kill(child, SIGTERM);
        wait_status = wait_for(child);
    }
    ASSERT_TRUE(seen) << "the write ended before its temporary was seen";
    EXPECT_EQ(ending(wait_status), std::string("signal ") + strsignal(SIGTERM));
    EXPECT_EQ(dir.names(), std::set<std::string>{"out.csv"});
    EXPECT_EQ(read_file(target), OLD);
}

// A signal the caller ignores (nohup, or a shell's `trap '' QUIT`) stays ignored, and the
// write goes through.
TEST(Signals, AnIgnoredSignalStaysIgnored) {
    for (const bool named : UNNAMED_AND_NAMED)
        for (const int s : {SIGHUP, SIGQUIT, SIGUSR1}) {
            SCOPED_TRACE(std::string(strsignal(s)) + ", " + kind_of_temporary(named));
            Scratch dir;
            const std::string target = dir / "out.csv";
            const pid_t child = ::fork();
            if (child == 0) {
                ::signal(s, SIG_IGN);
                g_raised = s;
                set_output_file_midway_hook(raise_on_self);
                set_output_file_unnamed_temporaries(!named);
                ::_exit(write_output_file(target, TEXT).empty() ? 0 : 1);
            }
            EXPECT_EQ(ending(wait_for(child)), "exit 0");
            EXPECT_EQ(read_file(target), TEXT);
            EXPECT_EQ(dir.names(), std::set<std::string>{"out.csv"});
        }
}

// After the write the signals do what they did before it: ignored, the caller's own handler,
// or the default.
TEST(Signals, AreAsBeforeOnceTheFileIsWritten) {
    for (const bool named : UNNAMED_AND_NAMED) {
        SCOPED_TRACE(kind_of_temporary(named));
        Scratch dir;
        const std::string answer = in_child([&] {
            ::signal(SIGHUP, SIG_IGN);
            ::signal(SIGINT, callers_own_handler);
            ::signal(SIGTERM, SIG_DFL);
            ::signal(SIGQUIT, callers_own_handler);
            ::signal(SIGUSR1, SIG_DFL);
            set_output_file_unnamed_temporaries(!named);
            std::string answer = write_output_file(dir / "out.csv", TEXT);
            for (const int s : {SIGHUP, SIGINT, SIGTERM, SIGQUIT, SIGUSR1}) {
                struct sigaction now {};
                ::sigaction(s, nullptr, &now);
                answer += now.sa_handler == SIG_IGN               ? "ignored,"
                          : now.sa_handler == SIG_DFL             ? "default,"
                          : now.sa_handler == callers_own_handler ? "the caller's,"
                                                                  : "changed,";
            }
            return answer;
        });
        EXPECT_EQ(answer, "ignored,the caller's,default,the caller's,default,");
    }
}

}  // namespace
