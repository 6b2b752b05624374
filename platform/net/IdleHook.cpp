#include "platform/net/IdleHook.h"

#include <utility>

namespace tidemark::net {

namespace {

IdleHook& currentHook() {
    static IdleHook hook;
    return hook;
}

} // namespace

void setIdleHook(IdleHook hook) {
    currentHook() = std::move(hook);
}

void runIdleHook() {
    // A copy, so a hook that replaces itself does not destroy the function it is running.
    const IdleHook hook = currentHook();
    if (hook)
        hook();
}

ScopedIdleHook::ScopedIdleHook(IdleHook hook) : previous_(std::move(currentHook())) {
    currentHook() = std::move(hook);
}

ScopedIdleHook::~ScopedIdleHook() {
    currentHook() = std::move(previous_);
}

} // namespace tidemark::net
