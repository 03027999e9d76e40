// The atlas's -o FILE: a galaxy's text goes to a file whole, or through the device it names.
#pragma once

#include <string>
#include <string_view>

// Writes `text` to `path` as a shell's `>` would, the system judging whether it may:
// - a name not yet taken, or a regular file there already, is replaced at once: the text goes
//   into a temporary beside it (unnamed where the file system has such files), which is synced
//   and renamed over it, keeping the old file's owner, extended attributes (its ACL among
//   them, but not the file capabilities, which any write removes) and mode, less the set-user
//   and set-group bits that a write by this writer clears (a new file gets what open(O_CREAT)
//   gives it: 0666 less the umask, or the folder's default ACL); an existing file is first
//   opened for writing, untouched, so that its permissions decide as they do for `>`;
// - every name of the path is looked up here, one folder at a time, and every symbolic link
//   followed here, chains included; in a sticky folder that anyone may write (/tmp), a link
//   is followed, and a regular file or FIFO opened, only where the kernel's protection of such
//   folders allows it, whatever the machine's settings; only the links of /proc are left to
//   the system to follow;
// - /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N and the
//   program's own /proc/PID/fd/N are written through that descriptor as it stands;
// - a device, pipe or socket, a file with several hard links, and a file that cannot be
//   replaced with all it carries (its owner or an extended attribute could not be given to a
//   new file, no temporary can be made in its folder, or it cannot be renamed over: EBUSY
//   where a file is mounted on the name, EXDEV) are written in place, emptied first as `>`
//   empties them; a failed write leaves there what was written before it;
// - every signal whose default ends the process removes a named temporary, then acts as it
//   would have (the process dies by that signal unless its caller handles or ignores it);
//   SIGKILL, which nothing can catch, leaves it.
// Returns empty on success, else "cannot write 'PATH': <the system's reason>".
// One write at a time: the signal handlers are the whole process's.
std::string write_output_file(const std::string& path, std::string_view text);

// For the tests: called halfway through writing a temporary, with its name in the file's
// folder (null for an unnamed one), so that a signal can be sent while it exists. Null (the
// default) calls nothing.
void set_output_file_midway_hook(void (*hook)(const char* temporary));

// For the tests: false makes every temporary a named one, as on a file system without
// unnamed files.
void set_output_file_unnamed_temporaries(bool unnamed);
