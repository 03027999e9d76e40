// Waiting on a descriptor that a parent handed over non-blocking, so that a full pipe or an
// empty one is a pause, not an error; and the system calls the descriptors are used through.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <cstddef>

// The calls a descriptor is read, written and waited on with: the system's, or a test's
// stand-ins, which count them and play the other end of a pipe.
struct DescriptorCalls {
    ssize_t (*read)(int fd, void* buffer, std::size_t size);
    ssize_t (*write)(int fd, const void* data, std::size_t size);
    int (*poll)(pollfd* fds, nfds_t count, int timeout);
};

// read(2), write(2) and poll(2).
const DescriptorCalls& system_calls();

// After a read or write has failed with errno `error`: true when it was EAGAIN and `fd` is
// now ready for `events` (POLLIN or POLLOUT), so the call may be made again; false, with
// errno set, for any other error. It sleeps in poll until then, never spinning.
bool waited_until_ready(int fd, short events, int error,
                        const DescriptorCalls& calls = system_calls());
