#include "platform/files/AtomicFile.h"

#include "platform/Exceptions.h"
#include "platform/files/CreateFailure.h"
#include "platform/files/Temporaries.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tidemark {

namespace {

// The message names `path` as the user gave it; why a new file could not be made is told of the
// file that was to be made, which lies elsewhere when `path` is a symbolic link.
[[noreturn]] void failWrite(const std::filesystem::path& path, EAtomicWriteError::Step step,
                            int error, const std::filesystem::path& made) {
    const std::string reason = step == EAtomicWriteError::Step::create
                                   ? createFailureReason(made, error)
                                   : std::string(std::strerror(error));
    throw EAtomicWriteError(step, error, "Cannot write file '" + path.string() + "': " + reason);
}

// Follows the symbolic links of the last part of `path`; the folders on the way are the system's
// to follow. A loop fails as opening it would.
std::filesystem::path finalTarget(const std::filesystem::path& path) {
    constexpr int maxLinks = 40; // as the kernel allows
    std::filesystem::path current = path;
    for (int link = 0; link <= maxLinks; ++link) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error)))
            return current;
        const std::filesystem::path next = std::filesystem::read_symlink(current, error);
        if (error)
            return current;
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    failWrite(path, EAtomicWriteError::Step::create, ELOOP, path);
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The new content is written to a file that has no name until it is complete, so a process
// killed while writing leaves nothing behind. It gets a name (ours, under its lock) only for the
// moment before the rename. Where the file system cannot do that, a named locked file is used, and
// removeStaleTemporaries clears what a killed writer left of it.
class NewContent final {
public:
    NewContent(const std::filesystem::path& folder, const std::string& prefix)
        : folder_(folder.empty() ? "." : folder), prefix_(prefix) {
        if (::access("/proc/self/fd", X_OK) == 0) {
            fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
            if (fd_ >= 0 && ::flock(fd_, LOCK_EX) == 0)
                return;
            if (fd_ >= 0)
                ::close(fd_);
        }
        fd_ = createLockedFile(folder_, prefix_, name_);
    }
    ~NewContent() {
        if (!name_.empty() && !moved_)
            ::unlink(name_.c_str());
        if (fd_ >= 0)
            ::close(fd_);
    }
    NewContent(const NewContent&) = delete;
    NewContent& operator=(const NewContent&) = delete;

    int fd() const { return fd_; }

    // Moves the complete content over `path`; false with errno set when it cannot.
    bool replace(const std::filesystem::path& path) {
        if (name_.empty() && !giveName())
            return false;
        if (::rename(name_.c_str(), path.c_str()) != 0)
            return false;
        moved_ = true;
        return true;
    }

private:
    bool giveName() {
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = (folder_ / temporaryName(prefix_)).string();
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                name_ = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    std::filesystem::path folder_;
    std::string prefix_;
    std::string name_;
    int fd_ = -1;
    bool moved_ = false;
};

} // namespace

std::string atomicWritePrefix(const std::filesystem::path& path) {
    return temporaryStem(path.filename().string(), atomicWriteStemEnd);
}

std::filesystem::path checkedWriteTarget(const std::filesystem::path& path) {
    const std::filesystem::path target = finalTarget(path);
    struct stat existing {};
    if (::stat(target.c_str(), &existing) != 0)
        return target;
    const bool noWriteBit = (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    if (S_ISREG(existing.st_mode) &&
        (noWriteBit || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)) {
        const int error = noWriteBit || errno == EACCES || errno == EPERM ? EACCES : errno;
        throw EAtomicWriteError(
            EAtomicWriteError::Step::create, error,
            "Cannot write file '" + path.string() + "': " +
                (error == EACCES ? "the file is read-only" : std::string(std::strerror(error))));
    }
    return target;
}

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path target = checkedWriteTarget(path);
    removeStaleTemporaries(target.parent_path(), atomicWriteStemEnd);
    NewContent content(target.parent_path(), atomicWritePrefix(target));
    if (content.fd() < 0)
        failWrite(path, EAtomicWriteError::Step::create, errno, target);
    if (::fchmod(content.fd(), writtenFileMode(target)) != 0 || !writeAll(content.fd(), bytes) ||
        ::fsync(content.fd()) != 0)
        failWrite(path, EAtomicWriteError::Step::write, errno, target);
    if (!content.replace(target))
        failWrite(path, EAtomicWriteError::Step::replace, errno, target);
    syncFolder(target.parent_path());
}

mode_t writtenFileMode(const std::filesystem::path& target) {
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0)
        return info.st_mode & 07777;
    const std::filesystem::path folder = target.parent_path();
    const bool shared = ::stat(folder.empty() ? "." : folder.c_str(), &info) == 0 &&
                        (info.st_mode & S_ISGID) != 0 && (info.st_mode & S_IWGRP) != 0;
    return shared ? 0664 : 0644;
}

void syncFolder(const std::filesystem::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace tidemark
