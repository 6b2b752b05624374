#include "platform/net/IdleHook.h"

#include <chrono>
#include <utility>

namespace tidemark::net {

namespace {

using Clock = std::chrono::steady_clock;

IdleHook& currentHook() {
    static IdleHook hook;
    return hook;
}

Clock::time_point& lastRun() {
    static Clock::time_point at;
    return at;
}

} // namespace

IdleHook currentIdleHook() {
    return currentHook();
}

void runIdleHook() {
    lastRun() = Clock::now();
    // A copy, so a hook that replaces itself does not destroy the function it is running.
    const IdleHook hook = currentHook();
    if (hook)
        hook();
}

void runIdleHookIfDue() {
    if (Clock::now() - lastRun() >= std::chrono::milliseconds(kIdleSliceMs))
        runIdleHook();
}

ScopedIdleHook::ScopedIdleHook(IdleHook hook) : previous_(std::move(currentHook())) {
    currentHook() = std::move(hook);
}

ScopedIdleHook::~ScopedIdleHook() {
    currentHook() = std::move(previous_);
}

} // namespace tidemark::net
