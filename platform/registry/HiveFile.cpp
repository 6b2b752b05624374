#include "platform/registry/HiveFile.h"

#include "platform/Exceptions.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileNames.h"
#include "platform/files/ReadableFile.h"
#include "platform/registry/Regedit4Format.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tidemark::hivefile {

namespace {

// Writers hold the lock only for a read and a write of a small file; a lock held longer than
// this belongs to a stuck process, and waiting for it forever would hang the program.
constexpr auto lockPatience = std::chrono::seconds(10);
constexpr auto lockRetryPause = std::chrono::milliseconds(5);

// A symbolic link to the hive is followed, so that the link itself stays in place.
std::filesystem::path resolved(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
    return error ? path : target;
}

// "<hive>.lock" beside the hive; for a hive whose name leaves no room for that, its name is cut
// short. Hives that share the cut name share one lock, which only makes them wait for each other.
std::filesystem::path lockPath(const std::filesystem::path& hive) {
    return hive.parent_path() / fittedName(hive.filename().string(), ".lock");
}

class ExclusiveLock final {
public:
    explicit ExclusiveLock(const std::filesystem::path& lockPath) {
        fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0)
            fd_ = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0)
            fail(lockPath, std::strerror(errno));
        const auto deadline = std::chrono::steady_clock::now() + lockPatience;
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) ||
                std::chrono::steady_clock::now() >= deadline) {
                const int error = errno;
                ::close(fd_);
                fail(lockPath,
                     error == EWOULDBLOCK ? "another program holds it" : std::strerror(error));
            }
            std::this_thread::sleep_for(lockRetryPause);
        }
    }
    ~ExclusiveLock() { ::close(fd_); } // closing releases the lock
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

private:
    [[noreturn]] static void fail(const std::filesystem::path& lockPath, const std::string& why) {
        throw EFileError("Cannot lock \"" + lockPath.string() + "\": " + why);
    }

    int fd_ = -1;
};

// A machine hive holds a few keys; even 100,000 keys take a few MiB.
constexpr std::size_t maxHiveSize = 64 * 1024 * 1024;

} // namespace

std::optional<std::string> readText(const std::filesystem::path& path) {
    try {
        return readWholeFile(path, maxHiveSize);
    } catch (const EFileReadError& error) {
        // A hive of that size is damaged, not missing: it must not be replaced by an empty one.
        if (error.reason() == EFileReadError::Reason::tooLarge)
            throw ERegistryException(error.message());
        return std::nullopt;
    }
}

std::optional<RegistryHive> load(const std::filesystem::path& path) {
    const std::optional<std::string> bytes = readText(path);
    if (!bytes)
        return std::nullopt;
    return parseRegedit4(*bytes, path.string());
}

bool writable(const std::filesystem::path& path) {
    const std::filesystem::path target = resolved(path);
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::error_code error;
    return std::filesystem::is_regular_file(target, error) &&
           ::faccessat(AT_FDCWD, target.c_str(), R_OK | W_OK, AT_EACCESS) == 0 &&
           ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool update(const std::filesystem::path& path, const std::function<bool(RegistryHive&)>& change,
            Missing missing) {
    const std::filesystem::path target = resolved(path);
    ExclusiveLock lock(lockPath(target));
    std::optional<RegistryHive> hive = load(target);
    if (!hive) {
        std::error_code error;
        if (missing == Missing::Fail || std::filesystem::exists(target, error))
            return false;
        hive.emplace();
    }
    if (!change(*hive))
        return false;
    writeFileAtomically(target, formatRegedit4(*hive));
    return true;
}

} // namespace tidemark::hivefile
