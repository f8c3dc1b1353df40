#pragma once
// Small helpers the port managers and ports share.
#include <fcntl.h>
#include <unistd.h>

namespace EvtSrv_tollan {

inline int processId() { return static_cast<int>(getpid()); }

// A descriptor of 0 would be taken for standard input by code that closes it: move it.
inline int notZero(int fd) {
    if (fd != 0) return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 1);
    close(fd);
    return moved;
}

} // namespace EvtSrv_tollan
