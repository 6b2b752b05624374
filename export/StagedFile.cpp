#include "export/StagedFile.h"

#include "platform/Exceptions.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/CreateFailure.h"
#include "platform/files/FileSizeLimit.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace tidemark::exporting {

namespace {

[[noreturn]] void failWrite(const std::filesystem::path& path, const std::string& reason) {
    throw EFileError("Cannot write file '" + path.string() + "': " + reason);
}

// The largest file this process may write (ulimit -f); nullopt when there is no limit.
std::optional<std::uintmax_t> fileSizeLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    return static_cast<std::uintmax_t>(limit.rlim_cur);
}

// The staged file's name inside the private folder. It is short, as libraries name their own
// temporaries after it with a few letters more (libzip adds seven), and a long target's name
// leaves no room for them; an extension too long for that room is dropped.
std::string stagedName(const std::string& extension) {
    constexpr std::string_view stem = "staged";
    constexpr std::size_t librarysRoom = 16;
    if (stem.size() + extension.size() + librarysRoom > NAME_MAX)
        return std::string(stem);
    return std::string(stem) + extension;
}

} // namespace

StagedFile::StagedFile(const std::filesystem::path& target)
    : shown_(target), target_(checkedWriteTarget(target)), mode_(writtenFileMode(target_)),
      limitHitsBefore_(fileSizeLimitHits()) {
    const std::filesystem::path folder =
        target_.has_parent_path() ? target_.parent_path() : std::filesystem::path(".");
    removeStaleTemporaries(folder, atomicWriteStemEnd);
    try {
        staging_.emplace(folder, atomicWritePrefix(target_));
    } catch (const EAtomicWriteError& error) {
        failWrite(shown_, createFailureReason(target_, error.error()));
    }
    temp_ = staging_->path() / stagedName(target.extension().string());
    const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        failWrite(shown_, std::strerror(errno));
    ::close(fd);
}

std::string StagedFile::failureReason(const std::string& otherwise, int error) const {
    const std::optional<std::uintmax_t> limit = fileSizeLimit();
    // Without the count (the signal ignored), a file that reached the limit tells it.
    bool reached = limit && fileSizeLimitHits() != limitHitsBefore_;
    std::error_code failed;
    if (limit)
        for (const auto& entry : std::filesystem::directory_iterator(staging_->path(), failed))
            reached =
                reached || (entry.is_regular_file(failed) && entry.file_size(failed) >= *limit);
    if (reached)
        return "the file is too large: a file may hold at most " + std::to_string(*limit) +
               " bytes here";
    const bool full = error == ENOSPC || error == EDQUOT || diskFull();
    return full ? "the disk that holds '" + shown_.string() + "' is full" : otherwise;
}

bool StagedFile::diskFull() const {
    // Libraries report a failed write in words of their own, or not at all; the disk tells. What
    // the failed write left in the staging folder still holds the last free blocks.
    struct statvfs disk {};
    return ::statvfs(staging_->path().c_str(), &disk) == 0 &&
           (disk.f_bavail == 0 || disk.f_favail == 0);
}

void StagedFile::commit() {
    const int fd = ::open(temp_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 || ::fchmod(fd, mode_) != 0 || ::fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        failWrite(shown_, std::strerror(error));
    }
    ::close(fd);
    if (::rename(temp_.c_str(), target_.c_str()) != 0)
        failWrite(shown_, std::strerror(errno));
    syncFolder(target_.parent_path());
}

} // namespace tidemark::exporting
