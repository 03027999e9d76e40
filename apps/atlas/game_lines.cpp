// Playing a file of a game's lines through the game library, as the game reads them.
#include "game_lines.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "io/line_reader.h"
#include "io/output.h"
#include "shell/new_game.h"
#include "shell/prompt_loop.h"

namespace {

// Output that goes nowhere: the game's answers, which the planner has no use for.
class Discard final : public Sink {
  public:
    bool write(const char*, std::size_t) override { return true; }
};

// A source that remembers the last byte it gave: whether the last line ended with a feed.
class Watched final : public Source {
  public:
    explicit Watched(Source& source) : source_(source) {}
    long read(char* buffer, std::size_t size) override {
        const long got = source_.read(buffer, size);
        if (got > 0) last_ = buffer[got - 1];
        return got;
    }
    // True when every line read ended with a line feed (so too when nothing was read).
    bool ends_a_line() const { return last_ == '\n'; }

  private:
    Source& source_;
    char last_ = '\n';
};

}  // namespace

GameFromLines play_lines_of(const std::string& path) {
    GameFromLines result;
    const bool standard_input = path == "-";
    const int fd = standard_input ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    auto refuse_read = [&](int error) {
        result.read_failed = true;
        result.refusal = "cannot read '" + path + "': " + std::strerror(error);
        return result;
    };
    if (fd < 0) return refuse_read(errno);
    FdSource file(fd);
    Watched source(file);
    Discard sink;
    const auto out = std::make_unique<Output>(sink);
    LineReader reader(source, *out);
    auto game = std::make_unique<Game>();
    start_new_game(*game, *out);
    const RunEnd end = run_game(*game, reader, *out);
    if (!standard_input) ::close(fd);
    if (end == RunEnd::ReadFailed) return refuse_read(reader.error());
    if (game_ended(*game)) {
        result.refusal = "'" + path + "' ends the game (it quits): the planner goes on from a game";
        return result;
    }
    if (!source.ends_a_line()) {
        result.refusal =
            "the last line of '" + path + "' has no line feed: the next line typed would join it";
        return result;
    }
    result.game = *game;
    return result;
}
