#pragma once

#include <chrono>
#include <functional>

#include <sys/types.h>

// Crashes on demand: work done in a child process that is killed with SIGKILL part-way, as a
// user's kill -9 or a power cut would end the program.
namespace tidemark::test {

// Runs `body` in a child process, which ends when `body` returns; returns the child's id.
pid_t runInChild(const std::function<void()>& body);

// Waits until `ready` holds (at most `patience`), then kills the child with SIGKILL and reaps it.
// True when the child was still running and the kill ended it.
bool killWhen(pid_t child, const std::function<bool()>& ready,
              std::chrono::milliseconds patience = std::chrono::seconds(10));

} // namespace tidemark::test
