// The atlas's -o FILE: a galaxy's text goes to a file whole, or through the device it names.
#pragma once

#include <string>
#include <string_view>

// Writes `text` to `path` as a shell's `>` would, the system judging whether it may:
// - a name not yet taken, or a regular file there already, is replaced at once: the text goes
//   into a temporary beside it (unnamed where the file system has such files), which is synced
//   and renamed over it, keeping the old file's mode and owner (a new file gets 0666 less the
//   umask); an existing file is first opened for writing, untouched, so that its permissions
//   decide as they do for `>`;
// - a symbolic link is followed, chains included, and its final target written; in a sticky
//   folder that anyone may write (/tmp), a link is followed and a file opened only where the
//   kernel's protection of such folders allows it, whatever the machine's settings;
// - /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N and the
//   program's own /proc/PID/fd/N are written through that descriptor as it stands;
// - a device, pipe or socket, a file with several hard links, a file whose owner could not be
//   kept and a file in a folder where no temporary can be made are written in place, emptied
//   first as `>` empties them; a failed write leaves there what was written before it;
// - every signal whose default ends the process removes a named temporary, then acts as it
//   would have (the process dies by that signal unless its caller handles or ignores it).
// Returns empty on success, else "cannot write 'PATH': <the system's reason>".
// One write at a time: the signal handlers are the whole process's.
std::string write_output_file(const std::string& path, std::string_view text);

// For the tests: called halfway through writing a temporary, with its path (null for an
// unnamed one), so that a signal can be sent while it exists. Null (the default) calls
// nothing.
void set_output_file_midway_hook(void (*hook)(const char* temporary));

// For the tests: false makes every temporary a named one, as on a file system without
// unnamed files.
void set_output_file_unnamed_temporaries(bool unnamed);
