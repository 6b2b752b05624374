#pragma once

#include <functional>

namespace tidemark {

// How long the run waits before a fetch, from the script's Delay and Delay2 (milliseconds): no
// wait when both are 0; Delay when they are equal; otherwise a number r drawn in 0..32767 from a
// generator seeded with `seedSeconds` (the current time in whole seconds), and r mod (Delay2 -
// Delay) + Delay, the remainder taking the sign of r. So two waits within one second draw the same
// r. A wait that comes out negative is no wait.
int FetchDelayMillis(int delay, int delay2, long long seedSeconds);

// Waits `millis` milliseconds in short slices and runs the idle hook between them, so the window
// stays painted during long waits. Nothing is waited for 0 or less. Ends early once `endEarly`
// (when given) says so after a slice.
void PauseWithIdleHook(int millis, const std::function<bool()>& endEarly = {});

} // namespace tidemark
