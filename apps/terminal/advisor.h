// The advisor at a terminal: the exact best run from the game as it stands, planned while the
// player goes on typing, shown below the line being edited, and its lines put into the line
// one at a time.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Game;

// The runs the advisor plans: the planner's stops and detours unless the options say others.
struct AdviceShape {
    std::uint16_t stops;                   // trading stops after the start
    std::optional<std::uint16_t> detours;  // none: the planner's default for the stops
};

// The keys of the advisor, as the line editor reads them, and their names for a player.
inline constexpr unsigned char ADVICE_KEY = 0x07;  // Ctrl-G: the best run from here
inline constexpr char ADVICE_KEY_NAME[] = "Ctrl-G";
inline constexpr unsigned char NEXT_LINE_KEY = 0x0f;  // Ctrl-O: the run's next line
inline constexpr char NEXT_LINE_KEY_NAME[] = "Ctrl-O";

// A plan as the planner made it, and the texts a player is shown of it.
struct Advice {
    bool found = false;
    std::uint16_t stops = 0;
    std::vector<std::string> systems;  // the start, then each stop
    std::int64_t end_cash = 0;         // tenths of a credit
    std::vector<std::string> lines;    // every line to type, from the game as it stood
};

// What the planner's process writes of a plan, and its reading back: nothing when the text is
// not a whole plan (a process that died before it had written it all).
std::string advice_text(const Advice& advice);
std::optional<Advice> advice_of_text(const std::string& text);

// The plan shown below the line: its stops, its final cash and its lines from the `next`.
std::string shown_advice(const Advice& advice, std::size_t next);

// Whether a line leaves the game as it was, so that a plan made before it still holds: mkt,
// local, info and help, however they are abbreviated.
bool changes_nothing(const char* line);

// The plan asked for last and how far the player has followed it. The plan is made by a
// process of its own, forked when it is asked for, on the game as it stood then (the process's
// copy of it, never the live game), so that typing goes on meanwhile and a plan no longer
// wanted is ended at once. A plan stays while the lines sent are its next ones or lines that
// change nothing; any other line drops it, made or still being made, and a plan dropped is
// never shown. At most one is being made at a time.
class Advisor {
  public:
    explicit Advisor(const AdviceShape& shape) : shape_(shape) {}
    ~Advisor() { drop(); }
    Advisor(const Advisor&) = delete;
    Advisor& operator=(const Advisor&) = delete;

    // The advice key: a plan from `game` is begun where none is made or being made. The text
    // to show below the line: the plan, or that it is being made.
    std::string asked(const Game& game);
    // The next-line key: the plan's next line, to put into the line; nothing when there is no
    // plan to follow, with `note` set to what to show below the line instead.
    std::optional<std::string> next_line(std::string& note) const;
    // A line the game is about to carry out (null for one refused as too long).
    void sent(const char* line);

    // Whether a plan is being made or made, and not yet dropped.
    bool active() const { return state_ != State::None; }
    // While a plan is being made, the descriptor it comes on, to wait on with the terminal;
    // -1 otherwise.
    int waiting_on() const { return state_ == State::Making ? from_planner_ : -1; }
    // Takes what has come on waiting_on(): the plan to show when it is whole now (it was asked
    // for), or nothing while more is to come.
    std::optional<std::string> take_up();

  private:
    enum class State : std::uint8_t { None, Making, Made };
    void drop();

    AdviceShape shape_;
    State state_ = State::None;
    pid_t planner_ = -1;
    int from_planner_ = -1;
    std::string received_;
    std::optional<Advice> advice_;  // when made; not found, or found with its lines
    std::size_t next_ = 0;          // the plan's next line to send
};
