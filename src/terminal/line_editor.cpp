// Line editing at a terminal through libedit's readline interface.
#include "terminal/line_editor.h"

#include <unistd.h>

#ifdef QV_HAVE_LIBEDIT

#include <editline/readline.h>

#include <cstdlib>
#include <cstring>

#include "core/game_state.h"
#include "io/output.h"
#include "shell/completion.h"
#include "shell/prompt_loop.h"

namespace {

// Where the prompt is put together as text for the editor, which shows it itself.
class PromptSink final : public Sink {
  public:
    bool write(const char* data, std::size_t size) override {
        if (size > sizeof text_ - 1 - size_) return false;
        std::memcpy(text_ + size_, data, size);
        size_ += size;
        text_[size_] = '\0';
        return true;
    }
    const char* text() const { return text_; }
    void clear() {
        size_ = 0;
        text_[0] = '\0';
    }

  private:
    char text_[64] = "";
    std::size_t size_ = 0;
};

// readline's completion hooks take no context of their own: the game being played, and the
// candidates for the word, are kept here while the editor runs.
const GameState* playing = nullptr;
Completions candidates;

char* next_candidate(const char*, int state) {
    static std::uint16_t next = 0;
    if (state == 0) next = 0;
    if (next >= candidates.count) return nullptr;
    return strdup(candidates.words[next++]);  // readline frees what it is given
}

char** complete(const char* text, int, int end) {
    rl_attempted_completion_over = 1;  // never names of files
    if (playing == nullptr || end < 0) return nullptr;
    complete_word(*playing, rl_line_buffer, static_cast<std::size_t>(end), candidates);
    rl_completion_append_character = candidates.ends_the_line ? '\0' : ' ';
    if (candidates.count == 0) return nullptr;
    return rl_completion_matches(text, next_candidate);
}

}  // namespace

bool line_editing_available() {
    return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

bool run_line_editor(GameState& state, Output& out) {
    playing = &state;
    rl_readline_name = "quorvantix";
    rl_attempted_completion_function = complete;
    // Only a space ends a word, as the dispatcher reads them: "liquor/wines" is one.
    static char word_breaks[] = " ";
    rl_basic_word_break_characters = word_breaks;
    using_history();

    PromptSink prompt_sink;
    Output prompt(prompt_sink);
    while (!state.quit_requested) {
        out.write(PROMPT_BREAK);
        if (!out.flush()) break;
        prompt_sink.clear();
        write_cash_prompt(state, prompt);
        prompt.flush();
        char* typed = readline(prompt_sink.text());
        if (typed == nullptr) {
            // Ctrl-D at an empty line, which the editor has drawn as "^D": rubbed out, and
            // the prompt line ended, so that the shell's prompt starts on a line of its own.
            out.write("\b\b  \b\b\n");
            break;
        }
        if (typed[0] != '\0') add_history(typed);
        char line[WORD_LEN] = "";
        const std::size_t length = std::strlen(typed);
        const LineStatus status = length > WORD_LEN - 1 ? LineStatus::TooLong : LineStatus::Line;
        if (status == LineStatus::Line) std::memcpy(line, typed, length + 1);
        std::free(typed);
        answer_line(state, out, status, line);
    }
    clear_history();
    playing = nullptr;
    return out.flush();
}

#else  // built without libedit: lines are never edited

bool line_editing_available() {
    return false;
}

bool run_line_editor(GameState&, Output&) {
    return false;
}

#endif
