#pragma once

#include <string>

namespace tidemark {

// The single-instance guard: an exclusive lock on a file named after the mutex in
// $XDG_RUNTIME_DIR (else the temp folder), held from construction to destruction.
class SingleInstance final {
public:
    static constexpr const char* MutexName = "Tidemark.Mutex";

    explicit SingleInstance(const std::string& name = MutexName);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when another process holds the lock: this start must end at once. A lock file that
    // cannot be made at all does not count as another instance; start-up then goes on unguarded.
    bool alreadyRunning() const { return alreadyRunning_; }

    // The lock file's path for a mutex name.
    static std::string lockPath(const std::string& name);

private:
    int fd_ = -1;
    bool alreadyRunning_ = false;
};

} // namespace tidemark
