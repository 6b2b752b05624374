#include "platform/net/SocketWait.h"

#include "platform/net/IdleHook.h"
#include "platform/net/NetErrors.h"
#include "platform/net/WaitDeadline.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <poll.h>

namespace tidemark::net {

namespace {

// Milliseconds until `until`, never below 0. Rounded up, so a wait never ends before its time and
// a bound that the caller checks against the clock afterwards has always passed.
long long millisecondsUntil(WaitClock::time_point until) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(until - WaitClock::now()).count();
    return std::max<long long>(left, 0);
}

} // namespace

short waitForSocket(int fd, short events, int timeoutMs) {
    throwIfWaitAbandoned();
    const bool limited = timeoutMs > 0;
    const auto end = WaitClock::now() + std::chrono::milliseconds(limited ? timeoutMs : 0);
    for (;;) {
        long long slice = kIdleSliceMs;
        if (limited) {
            const long long left = millisecondsUntil(end);
            if (left == 0)
                return 0;
            slice = std::min(left, slice);
        }
        if (const auto abandonAt = waitDeadline())
            slice = std::min(millisecondsUntil(*abandonAt), slice);
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(slice));
        if (ready > 0)
            return entry.revents;
        if (ready < 0 && errno != EINTR)
            throw socketErrorFromErrno(errno);
        // The hook may be where the user gives up, so the deadline is read after it.
        runIdleHook();
        throwIfWaitAbandoned();
    }
}

} // namespace tidemark::net
