// Line editing at a terminal through libedit's readline interface.
#include "line_editor.h"

#include <unistd.h>

#ifdef QV_HAVE_LIBEDIT

#include <editline/readline.h>

#include <cstdlib>
#include <cstring>

#include "io/output.h"
#include "shell/completion.h"
#include "shell/game.h"

namespace {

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
    rl_attempted_completion_over = 1;  // never names of files
    if (playing == nullptr || end < 0) return nullptr;
    complete_word(*playing->galaxy, rl_line_buffer, static_cast<std::size_t>(end), candidates);
    rl_completion_append_character = candidates.ends_the_line ? '\0' : ' ';
    if (candidates.count == 0) return nullptr;
    return rl_completion_matches(text, next_candidate);
}

class LineEditor final : public LineSource {
  public:
    LineEditor(const Game& game, Output& out) : out_(out) {
        playing = &game;
        rl_readline_name = "quorvantix";
        rl_attempted_completion_function = complete;
        // Only a space ends a word, as the dispatcher reads them: "liquor/wines" is one.
        static char word_breaks[] = " ";
        rl_basic_word_break_characters = word_breaks;
        using_history();
    }
    ~LineEditor() override {
        clear_history();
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
        char* typed = readline(shown);
        if (typed == nullptr) {
            // Ctrl-D at an empty line, which the editor has drawn as "^D": rubbed out, and
            // the prompt line ended.
            out_.write("\b\b  \b\b\n");
            return LineStatus::End;
        }
        if (typed[0] != '\0') add_history(typed);
        const std::size_t length = std::strlen(typed);
        std::memcpy(line, typed, length < WORD_LEN ? length : WORD_LEN);
        std::free(typed);
        return finish_line(line, length, true);
    }

  private:
    static constexpr std::size_t PROMPT_MOST = 64;  // "Cash :" and any cash there can be
    Output& out_;
};

}  // namespace

bool line_editing_available() {
    return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

std::unique_ptr<LineSource> make_line_editor(const Game& game, Output& out) {
    return std::make_unique<LineEditor>(game, out);
}

#else  // built without libedit: lines are never edited

bool line_editing_available() {
    return false;
}

std::unique_ptr<LineSource> make_line_editor(const Game&, Output&) {
    return nullptr;
}

#endif
