#include "export/StagedFile.h"

#include "platform/AtomicFile.h"
#include "platform/CreateFailure.h"
#include "platform/Exceptions.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tidemark::exporting {

namespace {

[[noreturn]] void failWrite(const std::filesystem::path& path, const std::string& reason) {
    throw EFileError("Cannot write file '" + path.string() + "': " + reason);
}

} // namespace

StagedFile::StagedFile(const std::filesystem::path& target)
    : StagedFile(target, target.extension().string()) {}

StagedFile::StagedFile(const std::filesystem::path& target, const std::string& extension)
    : target_(target) {
    std::string temp = target.string() + ".tmp-XXXXXX" + extension;
    const int fd = ::mkstemps(temp.data(), static_cast<int>(extension.size()));
    if (fd < 0)
        failWrite(target, createFailureReason(target, errno));
    // mkstemps makes the file private; a replaced file keeps its mode, a new one gets the usual.
    struct stat existing {};
    const mode_t mode = ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
    ::fchmod(fd, mode);
    ::close(fd);
    temp_ = temp;
}

StagedFile::~StagedFile() {
    if (!committed_)
        ::unlink(temp_.c_str());
}

void StagedFile::commit() {
    const int fd = ::open(temp_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        failWrite(target_, std::strerror(error));
    }
    ::close(fd);
    if (::rename(temp_.c_str(), target_.c_str()) != 0)
        failWrite(target_, std::strerror(errno));
    committed_ = true;
    syncFolder(target_.parent_path());
}

} // namespace tidemark::exporting
