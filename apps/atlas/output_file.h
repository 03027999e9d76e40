// The atlas's -o FILE: a galaxy's text goes to a file whole, or through the device it names.
#pragma once

#include <string>
#include <string_view>

// Writes `text` to `path` the way a user of -o expects:
// - a regular file, or a name not yet taken, is replaced at once: the text goes into a
//   temporary beside it, which is synced and renamed over it, keeping the old file's mode and
//   owner (a new file gets 0666 less the umask);
// - a symbolic link is followed, chains included, and its final target written;
// - /dev/stdout, /dev/stderr and /dev/fd/N are written through that descriptor;
// - a device, pipe or socket, a file with several hard links and a file whose owner could not
//   be kept are written in place;
// - SIGHUP, SIGINT and SIGTERM during the write remove the temporary, then act as they would
//   have (the process dies by that signal unless its caller handles or ignores it).
// Returns empty on success, else "cannot write 'PATH': <the system's reason>".
// One write at a time: the signal handlers are the whole process's.
std::string write_output_file(const std::string& path, std::string_view text);

// For the tests: called with the temporary's path halfway through writing it, so that a signal
// can be sent while it exists. Null (the default) calls nothing.
void set_output_file_midway_hook(void (*hook)(const char* temporary));
