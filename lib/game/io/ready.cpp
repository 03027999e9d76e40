// Waiting on a non-blocking descriptor, and the system's calls.
#include "io/ready.h"

#include <unistd.h>

#include <cerrno>

const DescriptorCalls& system_calls() {
    static constexpr DescriptorCalls calls{::read, ::write, ::poll};
    return calls;
}

bool waited_until_ready(int fd, short events, int error, const DescriptorCalls& calls) {
    if (error != EAGAIN && error != EWOULDBLOCK) {
        errno = error;
        return false;
    }
    pollfd ready{fd, events, 0};
    for (;;) {
        // A hang-up or an error counts as ready: the call made again then says what it is.
        if (calls.poll(&ready, 1, -1) >= 0) return true;
        if (errno != EINTR) return false;
    }
}
