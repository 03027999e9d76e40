// Waiting on a descriptor that a parent handed over non-blocking, so that a full pipe or an
// empty one is a pause, not an error.
#pragma once

// After a read or write has failed with errno `error`: true when it was EAGAIN and `fd` is
// now ready for `events` (POLLIN or POLLOUT), so the call may be made again; false, with
// errno set, for any other error.
bool waited_until_ready(int fd, short events, int error);
