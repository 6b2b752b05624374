#include "platform/net/SocketWait.h"

#include "platform/net/IdleHook.h"
#include "platform/net/NetErrors.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <poll.h>

namespace tidemark::net {

short waitForSocket(int fd, short events, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const bool limited = timeoutMs > 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limited ? timeoutMs : 0);
    for (;;) {
        int slice = kIdleSliceMs;
        if (limited) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return 0;
            slice = static_cast<int>(std::min<long long>(left.count(), kIdleSliceMs));
        }
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, slice);
        if (ready > 0)
            return entry.revents;
        if (ready < 0 && errno != EINTR)
            throw socketErrorFromErrno(errno);
        runIdleHook();
    }
}

} // namespace tidemark::net
