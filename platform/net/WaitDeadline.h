#pragma once

#include "platform/Exceptions.h"

#include <chrono>
#include <optional>

// A deadline on every network wait of the calling thread: set when the user has given up on what
// the waits are for (Stop pressed, the window closing), it ends a connection attempt, a name
// lookup, a read or a write at that time however the peer behaves, trickling or flooding.
namespace tidemark::net {

using WaitClock = std::chrono::steady_clock;

// A wait that passed the thread's deadline. No failure of the peer: the caller gave up.
class EWaitAbandoned final : public Exception {
public:
    EWaitAbandoned() : Exception("Network wait abandoned.") {}
};

// Every network wait of this thread ends with EWaitAbandoned at `deadline`; an earlier deadline
// already set stays.
void abandonWaitsAt(WaitClock::time_point deadline);
// The thread's deadline; none when waits last as their own timeouts say.
std::optional<WaitClock::time_point> waitDeadline();
// Raises EWaitAbandoned once the thread's deadline has passed.
void throwIfWaitAbandoned();
// Between network operations: runs the idle hook when it is due, then raises EWaitAbandoned past
// the deadline. Reads and writes that find the socket ready call it, so neither the window nor the
// deadline depends on a wait ever running out.
void networkCheckpoint();

// Keeps the thread's deadline for its own lifetime: deadlines set inside it end with it.
class ScopedWaitDeadline final {
public:
    ScopedWaitDeadline();
    ~ScopedWaitDeadline();
    ScopedWaitDeadline(const ScopedWaitDeadline&) = delete;
    ScopedWaitDeadline& operator=(const ScopedWaitDeadline&) = delete;

private:
    std::optional<WaitClock::time_point> previous_;
};

} // namespace tidemark::net
