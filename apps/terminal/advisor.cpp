// The advisor: the exact best run from the game as it stands, made by the trade planner in a
// process of its own, and followed line by line.
#include "advisor.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "planner/report/report.h"
#include "planner/run/run.h"
#include "planner/search/playing.h"
#include "shell/commands.h"
#include "shell/game.h"

namespace {

// The test hook: a file that the planner's process reads a byte of before it plans, so that
// a test holds a plan in the making until it writes to a FIFO, without a clock. (A FIFO open
// to read and write is opened at once, and the test can tell when its reader has gone.)
constexpr char HOLD_VARIABLE[] = "QUORVANTIX_TEST_HOLD_ADVISOR";

// The lines of the advice shown below the line: the most of the plan's next lines shown.
constexpr std::size_t NEXT_LINES_SHOWN = 6;

std::string cash_text(std::int64_t tenths) {
    const std::int64_t whole = tenths / 10;
    const std::int64_t tenth = tenths % 10 < 0 ? -(tenths % 10) : tenths % 10;
    return (tenths < 0 && whole == 0 ? "-" : "") + std::to_string(whole) + "." +
           std::to_string(tenth);
}

std::uint16_t detours_of(const AdviceShape& shape) {
    return shape.detours.value_or(DEFAULT_DETOURS[shape.stops]);
}

std::string shape_words(const AdviceShape& shape) {
    const std::uint16_t detours = detours_of(shape);
    return std::to_string(shape.stops) + (shape.stops == 1 ? " stop" : " stops") +
           ", each leg by its fewest hops" +
           (detours == 0 ? std::string() : " or up to " + std::to_string(detours) + " more");
}

bool write_all(int fd, const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += static_cast<std::size_t>(n);
    }
    return true;
}

// The planner's process, forked from the game at the key: it plans from its own copy of the
// game as it stood, writes the plan to `out` and ends. The game's handlers of signals are the
// line editor's, for the terminal; here the terminal's keys (Ctrl-C, Ctrl-\, Ctrl-Z) are the
// game's business and ignored, every other signal does what it does to any process, and the
// process ends with the game.
[[noreturn]] void plan_and_write(const Game& game, const AdviceShape& shape, pid_t game_pid,
                                 int out) {
    for (int signal_number = 1; signal_number < NSIG; ++signal_number)
        std::signal(signal_number, SIG_DFL);
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGQUIT, SIG_IGN);
    std::signal(SIGTSTP, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != game_pid) _exit(1);  // the game ended before the line above
    const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd = 0; fd <= 2; ++fd)
        dup2(nothing, fd);  // the terminal is the game's alone
    if (const char* hold = std::getenv(HOLD_VARIABLE)) {
        const int held = open(hold, O_RDWR | O_CLOEXEC);
        char byte;
        while (held >= 0 && read(held, &byte, 1) < 0 && errno == EINTR) {
        }
    }

    const Game copy = game;
    RunRequest request;
    request.start = start_of_game(copy);
    request.after = copy;
    request.fluctuation.reset();  // the market the game shows, bought from or not
    request.exact = true;
    request.shape.stops = shape.stops;
    request.shape.detours = detours_of(shape);
    const RunReport report = plan_report(request);

    Advice advice;
    advice.found = report.found();
    advice.stops = shape.stops;
    advice.systems.emplace_back(copy.galaxy->systems[request.start.system].name);
    if (advice.found) {
        for (std::uint16_t k = 1; k <= report.run.stops(); ++k)
            advice.systems.emplace_back(copy.galaxy->systems[report.run.system(k)].name);
        advice.end_cash = report.run.end_cash();
        advice.lines = report.lines;
    }
    _exit(write_all(out, advice_text(advice)) ? 0 : 1);
}

}  // namespace

std::string advice_text(const Advice& advice) {
    std::string text = advice.found ? "found\n" : "none\n";
    text += std::to_string(advice.stops) + "\n" + std::to_string(advice.end_cash) + "\n";
    for (const std::string& system : advice.systems)
        text += system + " ";
    text += "\n" + std::to_string(advice.lines.size()) + "\n";
    for (const std::string& line : advice.lines)
        text += line + "\n";
    return text;
}

std::optional<Advice> advice_of_text(const std::string& text) {
    std::vector<std::string> rows;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        rows.push_back(text.substr(at, end - at));
    if (at != text.size() || rows.size() < 5 || (rows[0] != "found" && rows[0] != "none"))
        return std::nullopt;
    Advice advice;
    advice.found = rows[0] == "found";
    char* end = nullptr;
    advice.stops = static_cast<std::uint16_t>(std::strtoul(rows[1].c_str(), &end, 10));
    advice.end_cash = std::strtoll(rows[2].c_str(), &end, 10);
    for (std::size_t from = 0, space; (space = rows[3].find(' ', from)) != std::string::npos;
         from = space + 1)
        advice.systems.push_back(rows[3].substr(from, space - from));
    const unsigned long count = std::strtoul(rows[4].c_str(), &end, 10);
    if (count != rows.size() - 5) return std::nullopt;
    advice.lines.assign(rows.begin() + 5, rows.end());
    return advice;
}

std::string shown_advice(const Advice& advice, std::size_t next) {
    if (!advice.found)
        return "No run of " + std::to_string(advice.stops) +
               (advice.stops == 1 ? " stop" : " stops") + " from " +
               (advice.systems.empty() ? std::string("here") : advice.systems[0]) +
               ": nothing in reach, or no run whose fuel the cash can pay.";
    std::string text = "The best run from here, " + std::to_string(advice.stops) +
                       (advice.stops == 1 ? " stop: " : " stops: ");
    for (std::size_t k = 0; k < advice.systems.size(); ++k)
        text += (k == 0 ? "" : ", ") + advice.systems[k];
    text += "; it ends on " + cash_text(advice.end_cash) + " credits.\n";
    const std::size_t left = advice.lines.size() - next;
    text += std::to_string(left) + (left == 1 ? " line" : " lines") + " to go:";
    for (std::size_t i = next; i < advice.lines.size() && i < next + NEXT_LINES_SHOWN; ++i)
        text += (i == next ? " " : " | ") + advice.lines[i];
    if (left > NEXT_LINES_SHOWN) text += " | ...";
    text += std::string("\n(") + NEXT_LINE_KEY_NAME + " puts the next one into the line.)";
    return text;
}

bool changes_nothing(const char* line) {
    const auto command = static_cast<Command>(parse_line(line).row);
    return command == Command::Mkt || command == Command::Local || command == Command::Info ||
           command == Command::Help;
}

std::string Advisor::asked(const Game& game) {
    if (state_ == State::Made) return shown_advice(*advice_, next_);
    if (state_ == State::Making) return "Still planning the best run from here...";
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return std::string("The planner cannot start: ") + std::strerror(errno) + ".";
    const pid_t game_pid = getpid();
    const pid_t planner = fork();
    if (planner == 0) {
        close(ends[0]);
        plan_and_write(game, shape_, game_pid, ends[1]);
    }
    const int why = errno;
    close(ends[1]);
    if (planner < 0) {
        close(ends[0]);
        return std::string("The planner cannot start: ") + std::strerror(why) + ".";
    }
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    planner_ = planner;
    from_planner_ = ends[0];
    received_.clear();
    state_ = State::Making;
    return "Planning the best run from here (" + shape_words(shape_) + ")...";
}

std::optional<std::string> Advisor::next_line(std::string& note) const {
    if (state_ == State::Made && advice_->found && next_ < advice_->lines.size())
        return advice_->lines[next_];
    if (state_ == State::Made) {
        note = shown_advice(*advice_, next_);
    } else if (state_ == State::Making) {
        note = "Still planning the best run from here...";
    } else {
        note =
            std::string("No plan to follow: ") + ADVICE_KEY_NAME + " plans the best run from here.";
    }
    return std::nullopt;
}

void Advisor::sent(const char* line) {
    if (state_ == State::None) return;
    if (line != nullptr && state_ == State::Made && advice_->found &&
        next_ < advice_->lines.size() && advice_->lines[next_] == line) {
        if (++next_ == advice_->lines.size()) drop();  // followed to its end
        return;
    }
    if (line != nullptr && changes_nothing(line)) return;
    drop();
}

std::optional<std::string> Advisor::take_up() {
    char piece[4096];
    for (;;) {
        const ssize_t n = read(from_planner_, piece, sizeof piece);
        if (n > 0) {
            received_.append(piece, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return std::nullopt;
        break;  // the end: the planner has written all it will
    }
    close(from_planner_);
    from_planner_ = -1;
    int status = 0;
    while (waitpid(planner_, &status, 0) < 0 && errno == EINTR) {
    }
    planner_ = -1;
    advice_ = advice_of_text(received_);
    received_.clear();
    if (!advice_) {
        state_ = State::None;
        return std::string("The planner ended without a plan") +
               (WIFSIGNALED(status) ? std::string(" (") + strsignal(WTERMSIG(status)) + ")" : "") +
               ".";
    }
    state_ = State::Made;
    next_ = 0;
    return shown_advice(*advice_, next_);
}

void Advisor::drop() {
    if (state_ == State::Making) {
        kill(planner_, SIGKILL);
        close(from_planner_);
        while (waitpid(planner_, nullptr, 0) < 0 && errno == EINTR) {
        }
        planner_ = -1;
        from_planner_ = -1;
    }
    state_ = State::None;
    advice_.reset();
    received_.clear();
    next_ = 0;
}
