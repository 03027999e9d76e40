// Runs the real game executable as a child process, feeding and reading it through pipes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// What the game's standard input is: the test's data, or something reading cannot use: a
// closed descriptor, one open only for writing, a directory, a terminal that has hung up, or
// a file whose reads fail with EIO as a failing disk's do (the test's own memory, read at an
// address where nothing is mapped).
enum class StdinMode { Data, Closed, WriteOnly, Directory, HungUpTerminal, FailingFile };
enum class StdoutMode { Capture, DevFull, ClosedPipe };

struct RunOptions {
    StdinMode stdin_mode = StdinMode::Data;
    StdoutMode stdout_mode = StdoutMode::Capture;
    // Writes the input a piece at a time: called until it returns false. When unset,
    // `input` is written whole.
    std::function<bool(std::string& piece)> generate;
    // The command-line arguments after the program's name.
    std::vector<std::string> arguments;
    // The game starts with SIGHUP ignored, as a shell's `trap '' HUP` leaves it.
    bool hangups_ignored = false;
    // The game's ends of its input and output pipes are non-blocking, as a parent may hand
    // them over.
    bool nonblocking = false;
    // The output is read 4096 bytes at a time, a millisecond apart: a reader slower than the
    // game, so that its pipe fills.
    bool slow_reader = false;
    // The game is killed when it has not ended by then, so that a hang fails in seconds.
    int timeout_seconds = 60;
};

struct RunResult {
    std::string out;
    std::string err;
    int exit_status = -1;  // -1 when ended by a signal
    int signal = 0;
    long max_rss_kib = 0;  // peak resident memory of the child
    bool timed_out = false;
};

RunResult run_game(const std::string& input, const RunOptions& options = {});
