/*
 * Keeps one optional deadline per thread: abandonWaitsAt only moves it earlier, the checks compare
 * it with the steady clock, and ScopedWaitDeadline restores the saved value when it ends.
 */
#include "platform/net/WaitDeadline.h"

#include "platform/net/IdleHook.h"

namespace tidemark::net {

namespace {

thread_local std::optional<WaitClock::time_point> deadline;

} // namespace

void abandonWaitsAt(WaitClock::time_point at) {
    if (!deadline || at < *deadline)
        deadline = at;
}

std::optional<WaitClock::time_point> waitDeadline() {
    return deadline;
}

void throwIfWaitAbandoned() {
    if (deadline && WaitClock::now() >= *deadline)
        throw EWaitAbandoned();
}

void networkCheckpoint() {
    runIdleHookIfDue();
    throwIfWaitAbandoned();
}

ScopedWaitDeadline::ScopedWaitDeadline() : previous_(deadline) {}

ScopedWaitDeadline::~ScopedWaitDeadline() {
    deadline = previous_;
}

} // namespace tidemark::net
