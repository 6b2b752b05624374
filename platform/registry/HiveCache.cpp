#include "platform/registry/HiveCache.h"

#include "platform/registry/HiveFile.h"
#include "platform/registry/Regedit4Format.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tidemark::hivefile {

namespace {

// Some file systems keep change times in steps of up to two seconds: a file changed within this
// time before its load may change again without its times showing it.
constexpr auto settleTime = std::chrono::seconds(2);

struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::chrono::nanoseconds modified{0};
    std::chrono::nanoseconds changed{0};

    bool operator==(const FileStamp&) const = default;
};

std::chrono::nanoseconds sinceEpoch(const timespec& time) {
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

std::optional<FileStamp> stampOf(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return FileStamp{status.st_dev, status.st_ino, status.st_size, sinceEpoch(status.st_mtim),
                     sinceEpoch(status.st_ctim)};
}

// An open handle on the loaded file keeps its inode in use, so that no later file can take the
// same device and inode numbers while the hive is kept.
class InodePin final {
public:
    InodePin() = default;
    explicit InodePin(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_PATH | O_CLOEXEC)) {}
    ~InodePin() { reset(); }
    InodePin(const InodePin&) = delete;
    InodePin& operator=(const InodePin&) = delete;
    InodePin(InodePin&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    InodePin& operator=(InodePin&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }

    // Whether the handle is on the file of `stamp`.
    bool holds(const FileStamp& stamp) const {
        struct stat status {};
        return fd_ >= 0 && ::fstat(fd_, &status) == 0 && status.st_dev == stamp.device &&
               status.st_ino == stamp.inode;
    }

private:
    void reset() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    int fd_ = -1;
};

struct LoadedHive {
    std::filesystem::path path;
    FileStamp stamp;
    // True when the file was last changed long enough before its load that its times tell a
    // later change.
    bool settled = false;
    std::string text;
    InodePin pin;
    std::shared_ptr<const RegistryHive> hive;
};

std::mutex cacheMutex;
std::optional<LoadedHive> cached;

bool settledAt(const FileStamp& stamp, std::chrono::system_clock::time_point loadStart) {
    return stamp.changed + settleTime < loadStart.time_since_epoch();
}

} // namespace

std::shared_ptr<const RegistryHive> loadShared(const std::filesystem::path& path) {
    const std::lock_guard lock(cacheMutex);
    const auto loadStart = std::chrono::system_clock::now();
    const std::optional<FileStamp> before = stampOf(path);
    const bool samePath = cached && cached->path == path;
    if (samePath && before && cached->settled && cached->stamp == *before)
        return cached->hive;
    std::optional<LoadedHive> previous = std::move(cached);
    cached.reset();
    std::optional<std::string> text = readText(path);
    if (!text)
        return nullptr;
    auto hive = samePath && previous->text == *text
                    ? previous->hive
                    : std::make_shared<const RegistryHive>(parseRegedit4(*text, path.string()));
    // Kept only when the bytes read are those of the file the times were taken from.
    InodePin pin(path);
    if (before && stampOf(path) == before && pin.holds(*before))
        cached = LoadedHive{
            path, *before, settledAt(*before, loadStart), std::move(*text), std::move(pin), hive};
    return hive;
}

} // namespace tidemark::hivefile
