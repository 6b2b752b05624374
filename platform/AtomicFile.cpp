/*
 * Replaces a file by creating a unique temporary beside it, giving it the target's mode, writing
 * and flushing it, renaming it over the target and then flushing the folder. Each failure removes
 * the temporary and raises EAtomicWriteError with the failed step and the system error number.
 */
#include "platform/AtomicFile.h"

#include "platform/Exceptions.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tidemark {

namespace {

[[noreturn]] void failWrite(const std::filesystem::path& path, EAtomicWriteError::Step step,
                            int error) {
    throw EAtomicWriteError(step, error,
                            "Cannot write file '" + path.string() + "': " + std::strerror(error));
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        // An interrupted write is retried; a write of zero bytes counts as a failure, so the loop
        // cannot spin forever.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void syncFolder(const std::filesystem::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    std::string temp = path.string() + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        failWrite(path, EAtomicWriteError::Step::create, errno);
    // mkstemp makes the file private; a replaced file keeps its mode, a new one gets the usual one.
    struct stat existing {};
    // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
    // bits that st_mode also carries.
    const mode_t mode = ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
    const bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    // errno is saved before close can overwrite it. When the steps succeed but close fails,
    // close's own errno is the one reported.
    const int writeError = errno;
    if (::close(fd) != 0 || !ok) {
        ::unlink(temp.c_str());
        failWrite(path, EAtomicWriteError::Step::write, ok ? errno : writeError);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temp.c_str());
        failWrite(path, EAtomicWriteError::Step::replace, renameError);
    }
    syncFolder(path.parent_path());
}

} // namespace tidemark
