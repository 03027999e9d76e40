// Playing a file of a game's lines through the game library, as the game reads them.
#include "lines/lines_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "arguments/text.h"
#include "io/discard_sink.h"
#include "io/line_reader.h"
#include "io/output.h"
#include "shell/new_game.h"
#include "shell/prompt_loop.h"

namespace {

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

LinesFile::LinesFile(std::string path) : path_(std::move(path)) {
    fd_ = path_ == "-" ? STDIN_FILENO : ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    error_ = fd_ < 0 ? errno : 0;
}

LinesFile::~LinesFile() {
    if (fd_ > STDIN_FILENO) ::close(fd_);
}

LinesPlayed LinesFile::play(Game& game, Output* start_shown, LineKeeper* keeper) {
    if (fd_ < 0) return LinesPlayed::Unreadable;
    // The answers to lines the player has seen before are not shown again. The output's and
    // the reader's buffers are large for a stack.
    DiscardSink sink;
    const auto unshown = std::make_unique<Output>(sink);
    start_new_game(game, start_shown != nullptr ? *start_shown : *unshown);
    FdSource file(fd_);
    Watched source(file);
    const auto reader = std::make_unique<LineReader>(source, *unshown);
    switch (run_game(game, *reader, *unshown, keeper)) {
        case RunEnd::Played:
        case RunEnd::WriteFailed:  // nothing is written
            break;
        case RunEnd::ReadFailed:
            error_ = reader->error();
            return LinesPlayed::Unreadable;
        case RunEnd::KeepFailed:
            return LinesPlayed::NotKept;
    }
    if (game_ended(game)) return LinesPlayed::EndsTheGame;
    if (!source.ends_a_line()) return LinesPlayed::LastLineUnended;
    return LinesPlayed::Playing;
}

std::string LinesFile::refusal(LinesPlayed played) const {
    const std::string name = "'" + shown(path_) + "'";
    switch (played) {
        case LinesPlayed::Unreadable:
            return "cannot read " + name + ": " + std::strerror(error_);
        case LinesPlayed::EndsTheGame:
            return name + " ends the game (it quits): there is no game to go on from";
        case LinesPlayed::LastLineUnended:
            return "the last line of " + name +
                   " has no line feed: the next line typed would join it";
        case LinesPlayed::Playing:
        case LinesPlayed::NotKept:
            break;
    }
    return "";
}
