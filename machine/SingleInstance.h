#pragma once

#include <string>

namespace tidemark {

// The single-instance guard: an exclusive lock on a file named after the mutex, held from
// construction to destruction. The file lives in a folder that only the user can write, so no
// other user can take the name first: $XDG_RUNTIME_DIR, else a folder of ours (mode 0700) in the
// user's cache folder, else in the temp folder.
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

    // Why the start goes on unguarded, for the user; empty when the lock is held.
    const std::string& problem() const { return problem_; }

    struct Place {
        std::string path;    // the lock file; empty when no folder only the user writes was found
        std::string problem; // why not, naming the folder
    };
    // Where the lock file of a mutex name lives, making or mending our private folder on the way.
    static Place lockPlace(const std::string& name);
    static std::string lockPath(const std::string& name) { return lockPlace(name).path; }

private:
    int fd_ = -1;
    bool alreadyRunning_ = false;
    std::string problem_;
};

} // namespace tidemark
