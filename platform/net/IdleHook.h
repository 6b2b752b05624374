#pragma once

#include <functional>

// The anti-freeze: every blocking network wait runs in short slices and calls the idle hook
// between them, so a window can keep processing its events while the one thread waits.
namespace tidemark::net {

using IdleHook = std::function<void()>;

// The process-wide hook in place (empty by default: does nothing), for a hook that adds its own
// work to it.
IdleHook currentIdleHook();
void runIdleHook();
// Runs the hook when a slice has passed since it last ran: between reads that find data waiting,
// so a window stays live while a fast or trickling server keeps every wait short.
void runIdleHookIfDue();

// How long one slice of a wait lasts before the hook runs again.
constexpr int kIdleSliceMs = 10;

// Installs a hook for its own lifetime and puts the previous one back afterwards.
class ScopedIdleHook final {
public:
    explicit ScopedIdleHook(IdleHook hook);
    ~ScopedIdleHook();
    ScopedIdleHook(const ScopedIdleHook&) = delete;
    ScopedIdleHook& operator=(const ScopedIdleHook&) = delete;

private:
    IdleHook previous_;
};

} // namespace tidemark::net
