// Waiting on a non-blocking descriptor.
#include "io/ready.h"

#include <poll.h>

#include <cerrno>

bool waited_until_ready(int fd, short events, int error) {
    if (error != EAGAIN && error != EWOULDBLOCK) {
        errno = error;
        return false;
    }
    pollfd ready{fd, events, 0};
    for (;;) {
        // A hang-up or an error counts as ready: the call made again then says what it is.
        if (::poll(&ready, 1, -1) >= 0) return true;
        if (errno != EINTR) return false;
    }
}
