// Line editing at a terminal through libedit's readline interface, opened only when the
// game is played at a terminal: a piped game never loads libedit and the libraries it needs
// (see docs/performance.md).
#include "line_editor.h"

#include <unistd.h>

#ifdef QV_HAVE_LIBEDIT

#include <dlfcn.h>
#include <editline/readline.h>  // what libedit holds; the library itself is opened here
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "io/output.h"
#include "shell/completion.h"
#include "shell/game.h"

namespace {

// What the editor uses of libedit, found when the library is opened: its functions, and the
// addresses of its settings.
struct Libedit {
    decltype(&::readline) readline;
    decltype(&::add_history) add_history;
    decltype(&::using_history) using_history;
    decltype(&::clear_history) clear_history;
    decltype(&::rl_completion_matches) rl_completion_matches;
    decltype(&::rl_prep_terminal) rl_prep_terminal;
    decltype(&::rl_deprep_terminal) rl_deprep_terminal;
    decltype(&::rl_forced_update_display) rl_forced_update_display;
    decltype(&::rl_resize_terminal) rl_resize_terminal;
    decltype(&::rl_add_defun) rl_add_defun;
    decltype(&::rl_getc_function) rl_getc_function;
    decltype(&::rl_point) rl_point;
    decltype(&::rl_readline_name) rl_readline_name;
    decltype(&::rl_line_buffer) rl_line_buffer;
    decltype(&::rl_attempted_completion_function) rl_attempted_completion_function;
    decltype(&::rl_attempted_completion_over) rl_attempted_completion_over;
    decltype(&::rl_completion_append_character) rl_completion_append_character;
    decltype(&::rl_basic_word_break_characters) rl_basic_word_break_characters;
    decltype(&::rl_catch_signals) rl_catch_signals;
    decltype(&::rl_catch_sigwinch) rl_catch_sigwinch;
};

// The library as the package's libedit2 installs it; null when it is not there, or lacks
// anything the editor uses.
const Libedit* open_libedit() {
    static Libedit found;
    static bool tried = false;
    static bool opened = false;
    if (tried) return opened ? &found : nullptr;
    tried = true;
    void* library = dlopen("libedit.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    bool all = true;
    auto find = [&](auto& entry, const char* name) {
        void* address = dlsym(library, name);
        all = all && address != nullptr;
        static_assert(sizeof entry == sizeof address);
        std::memcpy(&entry, &address, sizeof entry);  // a function's address, as dlsym gives it
    };
    find(found.readline, "readline");
    find(found.add_history, "add_history");
    find(found.using_history, "using_history");
    find(found.clear_history, "clear_history");
    find(found.rl_completion_matches, "rl_completion_matches");
    find(found.rl_prep_terminal, "rl_prep_terminal");
    find(found.rl_deprep_terminal, "rl_deprep_terminal");
    find(found.rl_forced_update_display, "rl_forced_update_display");
    find(found.rl_resize_terminal, "rl_resize_terminal");
    find(found.rl_add_defun, "rl_add_defun");
    find(found.rl_getc_function, "rl_getc_function");
    find(found.rl_point, "rl_point");
    find(found.rl_readline_name, "rl_readline_name");
    find(found.rl_line_buffer, "rl_line_buffer");
    find(found.rl_attempted_completion_function, "rl_attempted_completion_function");
    find(found.rl_attempted_completion_over, "rl_attempted_completion_over");
    find(found.rl_completion_append_character, "rl_completion_append_character");
    find(found.rl_basic_word_break_characters, "rl_basic_word_break_characters");
    find(found.rl_catch_signals, "rl_catch_signals");
    find(found.rl_catch_sigwinch, "rl_catch_sigwinch");
    if (!all) {
        dlclose(library);
        return nullptr;
    }
    opened = true;
    return &found;
}

// The library while an editor runs: the completion hooks and the signal handlers use it.
const Libedit* edit = nullptr;

// readline's completion hooks take no context of their own: the game being played, and the
// candidates for the word, are kept here while the editor runs.
const Game* playing = nullptr;
Completions candidates;

char* next_candidate(const char*, int state) {
    static std::uint16_t next = 0;
    if (state == 0) next = 0;
    if (next >= candidates.count) return nullptr;
    return strdup(candidates.words[next++]);  // readline frees what it is given
}

char** complete(const char* text, int, int end) {
    *edit->rl_attempted_completion_over = 1;  // never names of files
    if (playing == nullptr || end < 0) return nullptr;
    complete_word(*playing->galaxy, playing->ship, playing->dock, *edit->rl_line_buffer,
                  static_cast<std::size_t>(end), candidates);
    *edit->rl_completion_append_character = candidates.ends_the_line ? '\0' : ' ';
    if (candidates.count == 0) return nullptr;
    return edit->rl_completion_matches(text, next_candidate);
}

// The editor's own signal handling is off: on SIGINT, SIGTERM and SIGHUP it would pass the
// signal on to the whole process group (the shell script or supervisor that started the game
// with it). These handlers put the terminal back as it was and end the game alone, by the
// same signal, so its status still tells how it ended; Ctrl-Z stops it with the terminal
// restored. A game continued after a stop (Ctrl-Z or a SIGSTOP from outside) and a resized
// window are only noted here, and taken up between two keys, where the editor's line and
// its drawing of it are whole (see next_key).
//
// Every signal that ends a process by default and can be caught is handled so, the real-time
// ones too (from SIGRTMIN to SIGRTMAX, known only at run time): a shell such as sh does not
// put the terminal back after a game it started dies, and a terminal left in the editor's mode
// echoes nothing.
constexpr int ENDING_SIGNALS[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// Calls `each` with every signal in ENDING_SIGNALS and every real-time signal.
template <typename Each>
void for_each_ending_signal(Each each) {
    for (int signal_number : ENDING_SIGNALS)
        each(signal_number);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
        each(signal_number);
}

volatile std::sig_atomic_t terminal_prepared = 0;  // the editor has the terminal in its mode
volatile std::sig_atomic_t continued = 0;          // SIGCONT since the editor last drew
volatile std::sig_atomic_t resized = 0;            // SIGWINCH since the editor last drew

void end_by_signal(int signal_number) {
    if (terminal_prepared) edit->rl_deprep_terminal();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);  // delivered when this handler returns: the game ends here
}

void stop_by_signal(int) {
    const int saved = errno;
    if (terminal_prepared) edit->rl_deprep_terminal();
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    std::raise(SIGTSTP);  // stopped here until SIGCONT, which draws the line again
    std::signal(SIGTSTP, stop_by_signal);
    errno = saved;
}

void note_continued(int) {
    continued = 1;
}

void note_resized(int) {
    resized = 1;
}

// The signals that are only noted: held back while the editor lives, and let in only while
// it waits for a key and reads it, so that none is noted just after the editor looked, and
// nothing else the game does is interrupted by them.
sigset_t noted_signals;
sigset_t before_editing_mask;  // the signal mask when the editor opened
sigset_t while_waiting;        // the mask while the editor waits for a key and reads it
int read_failure = 0;          // errno of a read of the terminal that failed, for next_line

// Lets in the noted signals that are pending: their handlers run here.
void let_in_noted_signals() {
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGCONT) != 1 && sigismember(&pending, SIGWINCH) != 1) return;
    sigprocmask(SIG_UNBLOCK, &noted_signals, nullptr);
    sigprocmask(SIG_BLOCK, &noted_signals, nullptr);
}

// The key the editor gives itself to take up a noted signal: libedit runs its command between
// keys, with the line and the cursor known. Typed, Ctrl-] does nothing, as it did before.
constexpr int TAKE_UP_KEY = 0x1d;
constexpr char TAKE_UP_NAME[] = "quorvantix-take-up-signals";

// The prompt as the editor shows it, while it reads a line.
const char* prompt_shown = "";

void show(const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = write(STDOUT_FILENO, text, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a terminal that takes nothing more: the next read says why
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

// The row the cursor is on, counted from the prompt's first row, with the prompt and the
// line up to the cursor drawn `columns` wide as libedit draws them: a control character in
// two cells (^X), a tab to the next multiple of eight, a line feed to the next row.
int cursor_row(const char* prompt, const char* line, int point, int columns) {
    int row = 0;
    int column = 0;
    auto cell = [&] {
        if (++column >= columns) {
            column = 0;
            ++row;
        }
    };
    auto draw = [&](unsigned char c) {
        if (c == '\t') {
            do
                cell();
            while (column % 8 != 0);
        } else if (c == '\n') {
            column = 0;
            ++row;
        } else {
            if (c < 0x20 || c == 0x7f) cell();
            cell();
        }
    };
    for (const char* p = prompt; *p != '\0'; ++p)
        draw(static_cast<unsigned char>(*p));
    for (int i = 0; i < point && line[i] != '\0'; ++i)
        draw(static_cast<unsigned char>(line[i]));
    return row;
}

// Run by libedit for TAKE_UP_KEY. After a stop, the shell has ended the line the game was
// stopped on and may have put the terminal in its own mode: the terminal is prepared again
// and the line drawn on the row the cursor is on. After a resize, the terminal has rewrapped
// the rows of the line to the new width (as tmux, VTE's terminals, kitty and the like do),
// so the cursor's row within the line is the one at the new width: the cursor goes to the
// line's first row, what is below is cleared, and the line is drawn there at the new width.
// Only the game in the foreground touches the terminal: in the background, setting it would
// stop the game again (the SIGCONT of `fg` draws it then).
int take_up_signals(int, int) {
    const bool was_continued = continued != 0;
    const bool was_resized = resized != 0;
    continued = 0;
    resized = 0;
    if (!was_continued && !was_resized) return 0;
    if (tcgetpgrp(STDIN_FILENO) != getpgrp()) return 0;
    if (was_continued) {
        // libedit sets its mode only when it holds that the terminal is not in it: after a
        // stop from outside it still does, so it is put back to the ordinary mode first.
        edit->rl_deprep_terminal();
        edit->rl_prep_terminal(0);
        show("\r");
    } else {
        winsize size{};
        const int columns =
            ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col >= 2 ? size.ws_col : 80;
        const int row = cursor_row(prompt_shown, *edit->rl_line_buffer, *edit->rl_point, columns);
        // A space and a carriage return first: a cursor just past the end of a full row
        // (the terminal waiting to wrap) goes to the next row, as the count has it.
        show(" \r");
        if (row > 0) {
            char up[16];
            std::snprintf(up, sizeof up, "\x1b[%dA", row);
            show(up);
        }
        show("\x1b[J");
    }
    edit->rl_resize_terminal();
    edit->rl_forced_update_display();
    return 0;
}

// Where the bytes read so far stand in a key's escape sequence (ESC, then "[" and its
// parameters up to a final byte, or "O" and one byte): a noted signal is taken up between
// keys, never between the bytes of one.
enum class Sequence : std::uint8_t { None, Escape, Bracket, Letter };
Sequence sequence = Sequence::None;

Sequence after(Sequence at, unsigned char byte) {
    if (byte == 0x1b) return Sequence::Escape;
    switch (at) {
        case Sequence::Escape:
            if (byte == '[') return Sequence::Bracket;
            return byte == 'O' ? Sequence::Letter : Sequence::None;
        case Sequence::Bracket:
            return byte >= 0x20 && byte <= 0x3f ? Sequence::Bracket : Sequence::None;
        case Sequence::Letter:
        case Sequence::None:
            break;
    }
    return Sequence::None;
}

// libedit's reading of a key. A noted signal that came while the editor worked is let in
// first, so that it is taken up before the keys typed after it; the terminal is waited on by
// ppoll, which lets them in. They are let in during the read too, which they interrupt: a
// game in the background that reads is stopped in the read (SIGTTIN), and the SIGCONT of
// `fg` must end that read, whose key the shell has taken meanwhile. Bytes beyond ASCII are
// dropped, as libedit drops what is no character here (the game keeps the C library's own
// locale). A descriptor left non-blocking is waited on like any other.
int next_key(FILE*) {
    for (;;) {
        let_in_noted_signals();
        if ((continued != 0 || resized != 0) && sequence == Sequence::None) return TAKE_UP_KEY;
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (ppoll(&in, 1, nullptr, &while_waiting) < 0) {
            if (errno == EINTR) continue;
            read_failure = errno;
            return -1;
        }
        unsigned char byte = 0;
        sigprocmask(SIG_SETMASK, &while_waiting, nullptr);
        const ssize_t n = read(STDIN_FILENO, &byte, 1);
        const int why = errno;
        sigprocmask(SIG_BLOCK, &noted_signals, nullptr);
        errno = why;
        if (n == 1 && byte < 0x80) {
            sequence = after(sequence, byte);
            return byte;
        }
        if (n == 1) continue;
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        // A terminal reads as ended only once it has hung up (Ctrl-D is a key, ^D, here):
        // it has gone, as the EIO of a terminal whose other end has closed says.
        read_failure = n == 0 ? EIO : errno;
        return -1;
    }
}

// A signal that was ignored when the game started (nohup's SIGHUP) stays ignored. What each
// signal did before is kept, for the editor to put back when it is done.
struct sigaction before_editing[NSIG];

void handle(int signal_number, void (*handler)(int)) {
    sigaction(signal_number, nullptr, &before_editing[signal_number]);
    if (before_editing[signal_number].sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, nullptr);
}

// A noted signal is handled whatever the caller did with it: the editor's drawing must follow
// the terminal. Its handler interrupts the wait and the read (no SA_RESTART).
void note(int signal_number, void (*handler)(int)) {
    sigaction(signal_number, nullptr, &before_editing[signal_number]);
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

void put_back(int signal_number) {
    sigaction(signal_number, &before_editing[signal_number], nullptr);
}

class LineEditor final : public LineSource {
  public:
    LineEditor(const Libedit& library, const Game& game, Output& out) : out_(out) {
        edit = &library;
        playing = &game;
        *edit->rl_catch_signals = 0;
        *edit->rl_catch_sigwinch = 0;
        *edit->rl_readline_name = "quorvantix";
        *edit->rl_attempted_completion_function = complete;
        // Only a space ends a word, as the dispatcher reads them: "liquor/wines" is one.
        static char word_breaks[] = " ";
        *edit->rl_basic_word_break_characters = word_breaks;
        *edit->rl_getc_function = next_key;
        edit->using_history();  // libedit starts here, with the settings above
        edit->rl_add_defun(TAKE_UP_NAME, take_up_signals, TAKE_UP_KEY);
        for_each_ending_signal([](int signal_number) { handle(signal_number, end_by_signal); });
        handle(SIGTSTP, stop_by_signal);
        sigemptyset(&noted_signals);
        sigaddset(&noted_signals, SIGCONT);
        sigaddset(&noted_signals, SIGWINCH);
        sigprocmask(SIG_BLOCK, &noted_signals, &before_editing_mask);
        while_waiting = before_editing_mask;
        sigdelset(&while_waiting, SIGCONT);
        sigdelset(&while_waiting, SIGWINCH);
        note(SIGCONT, note_continued);
        note(SIGWINCH, note_resized);
    }
    ~LineEditor() override {
        for_each_ending_signal(put_back);
        put_back(SIGTSTP);
        put_back(SIGCONT);
        put_back(SIGWINCH);
        sigprocmask(SIG_SETMASK, &before_editing_mask, nullptr);
        edit->clear_history();
        playing = nullptr;
    }
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    LineStatus next_line(std::string_view prompt, char (&line)[WORD_LEN]) override {
        line[0] = '\0';
        if (!out_.flush()) return LineStatus::End;  // no player could see the prompt
        char shown[PROMPT_MOST];
        const std::size_t n = prompt.size() < PROMPT_MOST - 1 ? prompt.size() : PROMPT_MOST - 1;
        std::memcpy(shown, prompt.data(), n);
        shown[n] = '\0';
        // A signal noted before now is met by the prompt's drawing afresh, at the width of the
        // moment.
        let_in_noted_signals();
        continued = 0;
        resized = 0;
        read_failure = 0;
        sequence = Sequence::None;
        prompt_shown = shown;
        terminal_prepared = 1;
        char* typed = edit->readline(shown);
        terminal_prepared = 0;
        prompt_shown = "";
        if (typed == nullptr && read_failure != 0) {
            error_ = read_failure;  // EIO: the terminal has gone, a hang-up
            return LineStatus::Failed;
        }
        if (typed == nullptr) {
            // Ctrl-D at an empty line, which the editor has drawn as "^D": rubbed out, and
            // the prompt line ended.
            out_.write("\b\b  \b\b\n");
            return LineStatus::End;
        }
        if (typed[0] != '\0') edit->add_history(typed);
        const std::size_t length = std::strlen(typed);
        std::memcpy(line, typed, length < WORD_LEN ? length : WORD_LEN);
        std::free(typed);
        return finish_line(line, length, true);
    }
    int error() const override { return error_; }

  private:
    static constexpr std::size_t PROMPT_MOST = 64;  // "Cash :" and any cash there can be
    Output& out_;
    int error_ = 0;
};

std::optional<LineEditor> the_editor;

}  // namespace

bool line_editing_available() {
    return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1 && open_libedit() != nullptr;
}

LineEditing::LineEditing(const Game& game, Output& out) {
    if (!line_editing_available()) return;
    source_ = &the_editor.emplace(*open_libedit(), game, out);
}

LineEditing::~LineEditing() {
    if (source_ != nullptr) the_editor.reset();
}

#else  // built without libedit: lines are never edited

bool line_editing_available() {
    return false;
}

LineEditing::LineEditing(const Game&, Output&) {}

LineEditing::~LineEditing() = default;

#endif
