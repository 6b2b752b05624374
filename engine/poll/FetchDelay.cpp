/*
 * Computes the wait before each fetch and carries it out in slices that keep the idle hook
 * running.
 */
#include "engine/poll/FetchDelay.h"

#include "platform/net/IdleHook.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <random>
#include <thread>

namespace tidemark {

int FetchDelayMillis(int delay, int delay2, long long seedSeconds) {
    long long wait = 0;
    if (delay == 0 && delay2 == 0) {
        wait = 0;
    } else if (delay == delay2) {
        wait = delay;
    } else {
        // Seeding with whole seconds is what makes waits within one second draw the same r.
        std::mt19937 generator(static_cast<std::mt19937::result_type>(seedSeconds));
        const long long r = std::uniform_int_distribution<int>(0, 32767)(generator);
        // The span is taken in 64 bits: Delay2 - Delay may not fit in 32. C++'s remainder has the
        // sign of r, which is never negative.
        const long long span = static_cast<long long>(delay2) - delay;
        // Example: delay 100, delay2 400, r 1000 gives 1000 % 300 + 100 = 200. With delay 400,
        // delay2 100 the span is -300, and 1000 % -300 is 100, giving 500.
        wait = r % span + delay;
    }
    return static_cast<int>(std::clamp<long long>(wait, 0, INT_MAX));
}

void PauseWithIdleHook(int millis, const std::function<bool()>& endEarly) {
    if (millis <= 0)
        return;
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(millis);
    for (auto now = Clock::now(); now < end; now = Clock::now()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
        // The last slice shrinks to the time left; time spent in the hook counts against the
        // total, as `now` is read again after it.
        std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(net::kIdleSliceMs)));
        net::runIdleHook();
        if (endEarly && endEarly())
            return;
    }
}

} // namespace tidemark
