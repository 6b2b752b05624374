#include "machine/SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tidemark {

std::string SingleInstance::lockPath(const std::string& name) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::filesystem::path folder;
    if (runtime != nullptr && runtime[0] == '/')
        folder = runtime;
    else
        folder = std::filesystem::temp_directory_path();
    // In the shared temp folder the name carries the user, so users do not lock each other out.
    const std::string file = runtime != nullptr && runtime[0] == '/'
                                 ? name + ".lock"
                                 : name + "." + std::to_string(::getuid()) + ".lock";
    return (folder / file).string();
}

SingleInstance::SingleInstance(const std::string& name) {
    const std::string path = lockPath(name);
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0)
        return;
    int result;
    do {
        result = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        alreadyRunning_ = errno == EWOULDBLOCK;
        ::close(fd_);
        fd_ = -1;
    }
}

SingleInstance::~SingleInstance() {
    // The lock file stays: removing it could let a third start lock a new file while a second
    // one still holds the old.
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace tidemark
