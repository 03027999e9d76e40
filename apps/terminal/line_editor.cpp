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

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "advisor.h"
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
    decltype(&::rl_end) rl_end;
    decltype(&::rl_replace_line) rl_replace_line;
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
    find(found.rl_end, "rl_end");
    find(found.rl_replace_line, "rl_replace_line");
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

// The key the editor gives itself between two keys, to learn the length of the line and to
// take up a noted signal: libedit runs its command between keys, with the line and the cursor
// known. Typed, Ctrl-] does nothing, as it did before.
constexpr int EDITOR_KEY = 0x1d;
constexpr char EDITOR_KEY_NAME[] = "quorvantix-between-keys";

// The most a line being edited holds: the longest line the game takes and the byte after it
// (its carriage return, or the one that makes it too long), as the piped reader keeps it. A
// character typed when the line is full is counted and dropped, so that a line of any length
// takes no more memory, and no more time to draw, than this one; the line is then refused at
// Enter as too long, unless it was made shorter than full first (what the line shows is then
// what is carried out).
constexpr int LINE_MOST = WORD_LEN;

// The line being read now, as next_key knows it.
bool line_measured = true;    // no key has gone to libedit since line_length was taken
int line_length = 0;          // the line's length in libedit, as last taken
std::size_t dropped = 0;      // characters dropped since the line was last shorter than full
bool quoting = false;         // a quote key (Ctrl-V) went to libedit: the next byte is as it is
bool swallow_quoted = false;  // a quote key was dropped at a full line: so is the byte it quotes
int searching = 0;            // keys gone to libedit's search of the history (Ctrl-R) so far
unsigned char quote_key = 0;  // the terminal's own quote key (lnext), besides Ctrl-V
bool completed = false;       // the key gone to libedit last was a Tab, between keys
int held = -1;                // a key read and held back while the line is taken

// The advisor while the editor runs, what a player asked of it by its keys, and the game's
// output, which it is shown on. What was asked is done between keys (see between_keys).
Advisor* advisor = nullptr;
Output* shown_on = nullptr;
enum class Asked : std::uint8_t { Nothing, Plan, NextLine, Made };
Asked asked = Asked::Nothing;
std::string made;  // the plan made, or why none was, to show once it is Made

// Ctrl-C (the terminal's intr key) is read as a key while a line is read, and ends the game as
// quit does: a program that started the game in its own process group and waits for it, as
// make's `play` does, then gets no SIGINT and has nothing to say. Ctrl-\ and Ctrl-Z stay
// signals, and a SIGINT sent from outside ends the game as before. The key is taken off the
// terminal's mode each time libedit has set its own, and comes back with the ordinary mode
// that libedit puts back (after the line, and before the game stops or ends by a signal).
unsigned char intr_key = 0;  // the intr key, once taken off the terminal; 0 where it has none
bool intr_to_take = false;   // libedit has set its mode: the intr key is still a signal there
bool interrupted = false;    // the intr key was typed: no line is read, and the game ends
int rows_after_cursor = 0;   // the rows the line takes below the cursor's, when it was

void take_intr_key() {
    intr_to_take = false;
    termios modes{};
    if (tcgetpgrp(STDIN_FILENO) != getpgrp() || tcgetattr(STDIN_FILENO, &modes) != 0 ||
        modes.c_cc[VINTR] == _POSIX_VDISABLE)
        return;
    intr_key = modes.c_cc[VINTR];
    modes.c_cc[VINTR] = _POSIX_VDISABLE;
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
}

constexpr unsigned char TAB = 0x09;
constexpr unsigned char CTRL_E = 0x05;
constexpr unsigned char CTRL_R = 0x12;
constexpr unsigned char CTRL_V = 0x16;

// A key that libedit inserts as a character.
bool inserts(unsigned char byte) {
    return byte >= 0x20 && byte < 0x7f;
}

bool quotes(unsigned char byte) {
    return byte == CTRL_V || (quote_key != 0 && byte == quote_key);
}

// The keys that libedit's search of the history takes as its own and that go on with it:
// characters go to the pattern (a fixed buffer of its own), rub-outs take them off, Ctrl-R and
// Ctrl-S look further, Ctrl-W takes a word; any other key ends it. The search is taken as ended
// after as many keys as its pattern holds, so that however ~/.editrc binds Ctrl-R, a line never
// grows unmeasured for longer.
constexpr int SEARCH_MOST = 1024;

bool goes_on_searching(unsigned char byte) {
    return inserts(byte) || byte == CTRL_R || byte == 0x13 || byte == 0x17 || byte == 0x08 ||
           byte == 0x7f;
}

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

// Goes to the first row of the line as drawn `columns` wide and clears the screen from there,
// for the line to be drawn again. A space and a carriage return first: a cursor just past the
// end of a full row (the terminal waiting to wrap) goes to the next row, as the count has it.
void clear_the_line(int columns) {
    const int row = cursor_row(prompt_shown, *edit->rl_line_buffer, *edit->rl_point, columns);
    show(" \r");
    if (row > 0) {
        char up[16];
        std::snprintf(up, sizeof up, "\x1b[%dA", row);
        show(up);
    }
    show("\x1b[J");
}

int columns_now() {
    winsize size{};
    return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col >= 2 ? size.ws_col : 80;
}

// Shows `text` on the rows below the line being edited, then the prompt and the line again
// under it, as they were, with the cursor where it was: as libedit shows the choices of a Tab.
void show_below(const std::string& text) {
    const int columns = columns_now();
    const char* line = *edit->rl_line_buffer;
    const int rows_after =
        cursor_row(prompt_shown, line, static_cast<int>(std::strlen(line)), columns) -
        cursor_row(prompt_shown, line, *edit->rl_point, columns);
    for (int row = 0; row <= rows_after; ++row)
        shown_on->write("\r\n");
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        shown_on->write(std::string_view(text).substr(at, end - at));
        shown_on->write("\r\n");
        at = end + 1;
    }
    shown_on->flush();
    edit->rl_forced_update_display();
}

// What the advisor's keys asked for, or the plan that was asked for and is now made.
void do_what_was_asked() {
    const Asked what = std::exchange(asked, Asked::Nothing);
    if (what == Asked::Plan) {
        show_below(advisor->asked(*playing));
    } else if (what == Asked::Made) {
        show_below(made);
        made.clear();
    } else {
        std::string note;
        const std::optional<std::string> next = advisor->next_line(note);
        if (!next) {
            show_below(note);
            return;
        }
        // The line typed so far gives way to the plan's, drawn from the line's first row;
        // then the cursor goes to its end, as Ctrl-E takes it there.
        clear_the_line(columns_now());
        edit->rl_replace_line(next->c_str(), 0);
        edit->rl_forced_update_display();
        line_measured = false;
        held = CTRL_E;
    }
}

// Run by libedit for EDITOR_KEY. The line's length is taken; a line that a key made longer
// than full (a yank, a completion) is cut back to full, the rest counted as dropped, and
// drawn again. After a stop, the shell has ended the line the game was stopped on and may
// have put the terminal in its own mode: the terminal is prepared again and the line drawn
// on the row the cursor is on. After a resize, the terminal has rewrapped the rows of the
// line to the new width (as tmux, VTE's terminals, kitty and the like do), so the cursor's
// row within the line is the one at the new width: the cursor goes to the line's first row,
// what is below is cleared, and the line is drawn there at the new width. Only the game in
// the foreground touches the terminal: in the background, setting it would stop the game
// again (the SIGCONT of `fg` draws it then).
int between_keys(int, int) {
    const bool was_continued = continued != 0;
    const bool was_resized = resized != 0;
    continued = 0;
    resized = 0;
    const int length = *edit->rl_end;
    const bool cut = length > LINE_MOST;
    const bool draw = (was_continued || was_resized || cut) && tcgetpgrp(STDIN_FILENO) == getpgrp();
    if (draw && was_continued) {
        // libedit sets its mode only when it holds that the terminal is not in it: after a
        // stop from outside it still does, so it is put back to the ordinary mode first.
        edit->rl_deprep_terminal();
        edit->rl_prep_terminal(0);
        intr_to_take = true;
        show("\r");
    } else if (draw) {
        winsize size{};
        clear_the_line(
            ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col >= 2 ? size.ws_col : 80);
    }
    if (cut) {
        char kept[LINE_MOST + 1];
        std::memcpy(kept, *edit->rl_line_buffer, LINE_MOST);
        kept[LINE_MOST] = '\0';
        edit->rl_replace_line(kept, 0);  // the cursor is kept, within the line
        dropped += static_cast<std::size_t>(length - LINE_MOST);
    } else if (length < LINE_MOST) {
        dropped = 0;
    }
    line_length = cut ? LINE_MOST : length;
    line_measured = true;
    if (draw) {
        edit->rl_resize_terminal();
        edit->rl_forced_update_display();
    }
    if (asked != Asked::Nothing && tcgetpgrp(STDIN_FILENO) == getpgrp()) do_what_was_asked();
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

// The bytes read from the terminal and not yet taken: a run of characters dropped at a full
// line is read as much at a time as there is, rather than byte by byte. Otherwise a key is
// read alone, so that what is typed after the line that ends the game is left to the shell.
unsigned char unread[4096];
std::size_t unread_at = 0;
std::size_t unread_end = 0;

constexpr int INTERRUPTED = -2;  // by a noted signal, or a read that would have waited
constexpr int PLAN_CAME = -3;    // the advisor's plan, or more of it, came before a key

// The next byte from the terminal, `many` at a time when it may read ahead; -1 when reading
// fails (read_failure says why). The noted signals are let in while it waits and reads. The
// advisor's plan is waited for along with it, while one is being made.
int next_byte(bool many) {
    if (unread_at < unread_end) return unread[unread_at++];
    pollfd in[2] = {{STDIN_FILENO, POLLIN, 0}, {advisor->waiting_on(), POLLIN, 0}};
    if (ppoll(in, in[1].fd < 0 ? 1 : 2, nullptr, &while_waiting) < 0) {
        if (errno == EINTR) return INTERRUPTED;
        read_failure = errno;
        return -1;
    }
    if (in[0].revents == 0) return PLAN_CAME;
    sigprocmask(SIG_SETMASK, &while_waiting, nullptr);
    const ssize_t n = read(STDIN_FILENO, unread, many ? sizeof unread : 1);
    const int why = errno;
    sigprocmask(SIG_BLOCK, &noted_signals, nullptr);
    if (n > 0) {
        unread_at = 1;
        unread_end = static_cast<std::size_t>(n);
        return unread[0];
    }
    if (n < 0 && (why == EINTR || why == EAGAIN || why == EWOULDBLOCK)) return INTERRUPTED;
    // A terminal reads as ended only once it has hung up (Ctrl-D is a key, ^D, here): it has
    // gone, as the EIO of a terminal whose other end has closed says.
    read_failure = n == 0 ? EIO : why;
    return -1;
}

// libedit's reading of a key. Between two keys (not within an escape sequence, a quoted key
// or a search of the history), the editor first gives itself EDITOR_KEY, to take the line's
// length after the key before and to take up a noted signal that came while the editor
// worked, before the keys typed after it; the terminal is waited on by ppoll, which lets them
// in. They are let in during the read too, which they interrupt: a game in the background
// that reads is stopped in the read (SIGTTIN), and the SIGCONT of `fg` must end that read,
// whose key the shell has taken meanwhile. At a full line, a character (or a quote key and
// the byte it quotes) is counted and dropped. Bytes beyond ASCII are dropped, as libedit
// drops what is no character here (the game keeps the C library's own locale). A descriptor
// left non-blocking is waited on like any other.
int next_key(FILE*) {
    for (;;) {
        const bool between = sequence == Sequence::None && !quoting && searching == 0;
        if (intr_to_take) take_intr_key();
        if (held < 0 && unread_at == unread_end) let_in_noted_signals();
        // What the advisor was asked waits while the game is in the background, where it may
        // not draw: the SIGCONT of `fg` then takes it up.
        const bool advice_due = asked != Asked::Nothing && tcgetpgrp(STDIN_FILENO) == getpgrp();
        if (between && (continued != 0 || resized != 0 || advice_due)) return EDITOR_KEY;
        // The line is taken before the next key is read; after a Tab, once the next key is
        // read, so that a second Tab follows the first straight away: only then does libedit
        // list the choices.
        if (between && !line_measured && (!completed || held >= 0)) return EDITOR_KEY;
        const bool full = between && line_measured && line_length >= LINE_MOST;
        const int got = held >= 0 ? std::exchange(held, -1) : next_byte(full);
        if (got == INTERRUPTED) continue;
        if (got == PLAN_CAME) {
            if (std::optional<std::string> plan = advisor->take_up()) {
                made = std::move(*plan);
                asked = Asked::Made;
            }
            continue;
        }
        if (got < 0) return -1;
        const auto byte = static_cast<unsigned char>(got);
        if (byte >= 0x80) continue;
        if (between && !line_measured && byte != TAB) {
            held = byte;
            continue;
        }
        if (intr_key != 0 && byte == intr_key) {
            interrupted = true;
            winsize size{};
            const int columns =
                ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col >= 2 ? size.ws_col : 80;
            const char* line = *edit->rl_line_buffer;
            rows_after_cursor =
                cursor_row(prompt_shown, line, static_cast<int>(std::strlen(line)), columns) -
                cursor_row(prompt_shown, line, *edit->rl_point, columns);
            return -1;
        }
        if (swallow_quoted) {
            swallow_quoted = false;
            continue;
        }
        if (between && (byte == ADVICE_KEY || byte == NEXT_LINE_KEY)) {
            asked = byte == ADVICE_KEY ? Asked::Plan : Asked::NextLine;
            continue;
        }
        if (full && (inserts(byte) || quotes(byte))) {
            ++dropped;
            swallow_quoted = quotes(byte);
            continue;
        }
        line_measured = false;
        completed = between && byte == TAB;
        if (quoting) {
            quoting = false;
        } else if (searching > 0) {
            searching = goes_on_searching(byte) && searching < SEARCH_MOST ? searching + 1 : 0;
            sequence = after(sequence, byte);
        } else {
            const bool key_begins = sequence == Sequence::None;
            sequence = after(sequence, byte);
            quoting = key_begins && quotes(byte);
            searching = key_begins && byte == CTRL_R ? 1 : 0;
        }
        return byte;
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
    LineEditor(const Libedit& library, const Game& game, Output& out, const AdviceShape& advice)
        : out_(out), advisor_(advice) {
        edit = &library;
        playing = &game;
        advisor = &advisor_;
        shown_on = &out;
        *edit->rl_catch_signals = 0;
        *edit->rl_catch_sigwinch = 0;
        *edit->rl_readline_name = "quorvantix";
        *edit->rl_attempted_completion_function = complete;
        // Only a space ends a word, as the dispatcher reads them: "liquor/wines" is one.
        static char word_breaks[] = " ";
        *edit->rl_basic_word_break_characters = word_breaks;
        *edit->rl_getc_function = next_key;
        edit->using_history();  // libedit starts here, with the settings above
        edit->rl_add_defun(EDITOR_KEY_NAME, between_keys, EDITOR_KEY);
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
        advisor = nullptr;
        shown_on = nullptr;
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
        line_measured = true;  // an empty line
        line_length = 0;
        dropped = 0;
        quoting = false;
        swallow_quoted = false;
        searching = 0;
        completed = false;
        held = -1;
        intr_to_take = true;
        interrupted = false;
        termios modes{};
        quote_key = tcgetattr(STDIN_FILENO, &modes) == 0 && modes.c_cc[VLNEXT] != _POSIX_VDISABLE
                        ? modes.c_cc[VLNEXT]
                        : 0;
        prompt_shown = shown;
        terminal_prepared = 1;
        char* typed = edit->readline(shown);
        terminal_prepared = 0;
        prompt_shown = "";
        if (typed == nullptr && interrupted) {
            // The line typed stays on the screen, unread, and is ended below its last row.
            for (int row = 0; row <= rows_after_cursor; ++row)
                out_.write("\n");
            return LineStatus::End;
        }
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
        // The characters dropped count, as the piped reader counts a line's bytes past what it
        // keeps, unless the line ended shorter than full (a line of the history found).
        const LineStatus status =
            finish_line(line, length + (length < LINE_MOST ? 0 : dropped), true);
        advisor_.sent(status == LineStatus::Line ? line : nullptr);
        if (!advisor_.active()) {
            asked = Asked::Nothing;  // a plan dropped is never shown
            made.clear();
        }
        return status;
    }
    int error() const override { return error_; }

  private:
    static constexpr std::size_t PROMPT_MOST = 64;  // "Cash :" and any cash there can be
    Output& out_;
    Advisor advisor_;
    int error_ = 0;
};

std::optional<LineEditor> the_editor;

}  // namespace

bool line_editing_available() {
    return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1 && open_libedit() != nullptr;
}

LineEditing::LineEditing(const Game& game, Output& out, const AdviceShape& advice) {
    if (!line_editing_available()) return;
    source_ = &the_editor.emplace(*open_libedit(), game, out, advice);
}

LineEditing::~LineEditing() {
    if (source_ != nullptr) the_editor.reset();
}

#else  // built without libedit: lines are never edited

bool line_editing_available() {
    return false;
}

LineEditing::LineEditing(const Game&, Output&, const AdviceShape&) {}

LineEditing::~LineEditing() = default;

#endif
