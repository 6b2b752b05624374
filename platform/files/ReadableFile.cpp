#include "platform/files/ReadableFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tidemark {

namespace {

std::string sizeText(std::size_t bytes) {
    constexpr std::size_t mebibyte = 1024 * 1024;
    if (bytes >= mebibyte && bytes % mebibyte == 0)
        return std::to_string(bytes / mebibyte) + " MiB";
    return std::to_string(bytes) + " bytes";
}

[[noreturn]] void failSystem(const std::filesystem::path& path, EFileReadError::Reason reason,
                             int error) {
    throw EFileReadError(path, reason, std::strerror(error), error);
}

[[noreturn]] void failNotRegular(const std::filesystem::path& path) {
    throw EFileReadError(path, EFileReadError::Reason::notRegularFile, "it is not a regular file");
}

[[noreturn]] void failTooLarge(const std::filesystem::path& path, std::size_t maxSize) {
    throw EFileReadError(path, EFileReadError::Reason::tooLarge,
                         "it is larger than " + sizeText(maxSize));
}

} // namespace

EFileReadError::EFileReadError(const std::filesystem::path& path, Reason reason, std::string why,
                               int error)
    : EFileError("Cannot read \"" + path.string() + "\": " + why + "."), reason_(reason),
      why_(std::move(why)), error_(error) {}

bool EFileReadError::missing() const {
    return reason_ == Reason::cannotOpen && (error_ == ENOENT || error_ == ENOTDIR);
}

ReadableFile::ReadableFile(std::filesystem::path path) : path_(std::move(path)) {
    // Looking first keeps devices from being opened at all; fstat below settles the question for
    // the file actually opened.
    struct stat status {};
    if (::stat(path_.c_str(), &status) != 0)
        failSystem(path_, EFileReadError::Reason::cannotOpen, errno);
    if (!S_ISREG(status.st_mode))
        failNotRegular(path_);
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0)
        failSystem(path_, EFileReadError::Reason::cannotOpen, errno);
    if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd_);
        failNotRegular(path_);
    }
    // Reads of a regular file then block as they always do, rather than failing with EAGAIN on
    // file systems that take the flag literally.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    size_ = static_cast<std::uint64_t>(status.st_size);
}

ReadableFile::~ReadableFile() {
    ::close(fd_);
}

std::size_t ReadableFile::read(char* buffer, std::size_t capacity) {
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, capacity);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            failSystem(path_, EFileReadError::Reason::readFailed, errno);
    }
}

std::string readWholeFile(const std::filesystem::path& path, std::size_t maxSize) {
    ReadableFile file(path);
    if (file.size() > maxSize)
        failTooLarge(path, maxSize);
    // One byte beyond the size seen tells a file that grew while it was read.
    std::string bytes(static_cast<std::size_t>(file.size()) + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > maxSize)
                failTooLarge(path, maxSize);
            bytes.resize(std::min(maxSize + 1, bytes.size() * 2));
        }
        const std::size_t got = file.read(bytes.data() + filled, bytes.size() - filled);
        if (got == 0)
            break;
        filled += got;
    }
    bytes.resize(filled);
    return bytes;
}

} // namespace tidemark
