// Line editing at a terminal through libedit's readline interface, opened only when the
// game is played at a terminal: a piped game never loads libedit and the libraries it needs
// (see docs/performance.md).
#include "line_editor.h"

#include <unistd.h>

#ifdef QV_HAVE_LIBEDIT

#include <dlfcn.h>
#include <editline/readline.h>  // what libedit holds; the library itself is opened here

#include <cerrno>
#include <csignal>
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
// restored and draws the line again on `fg`; a resized window redraws it.
constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
volatile std::sig_atomic_t terminal_prepared = 0;  // the editor has the terminal in its mode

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
    std::raise(SIGTSTP);  // stopped here until SIGCONT
    std::signal(SIGTSTP, stop_by_signal);
    if (terminal_prepared) {
        edit->rl_prep_terminal(0);
        edit->rl_forced_update_display();
    }
    errno = saved;
}

void resize(int) {
    const int saved = errno;
    if (terminal_prepared) edit->rl_resize_terminal();
    errno = saved;
}

// A signal that was ignored when the game started (nohup's SIGHUP) stays ignored. What each
// signal did before is kept, for the editor to put back when it is done.
constexpr int MOST_SIGNAL = 64;
struct sigaction before_editing[MOST_SIGNAL + 1];

void handle(int signal_number, void (*handler)(int)) {
    sigaction(signal_number, nullptr, &before_editing[signal_number]);
    if (before_editing[signal_number].sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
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
        edit->using_history();
        for (int signal_number : ENDING_SIGNALS)
            handle(signal_number, end_by_signal);
        handle(SIGTSTP, stop_by_signal);
        handle(SIGWINCH, resize);
    }
    ~LineEditor() override {
        for (int signal_number : ENDING_SIGNALS)
            put_back(signal_number);
        put_back(SIGTSTP);
        put_back(SIGWINCH);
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
        terminal_prepared = 1;
        errno = 0;
        char* typed = edit->readline(shown);
        const int why = errno;
        terminal_prepared = 0;
        if (typed == nullptr && why == EIO) {
            error_ = why;  // the terminal has gone: a hang-up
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
