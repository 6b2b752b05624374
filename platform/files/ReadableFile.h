#pragma once

#include "platform/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace tidemark {

// A file that could not be read: missing, not a regular file, larger than its kind allows, or
// failing while read. The message names the file and the reason.
class EFileReadError final : public EFileError {
public:
    enum class Reason { cannotOpen, notRegularFile, tooLarge, readFailed };

    EFileReadError(const std::filesystem::path& path, Reason reason, std::string why,
                   int error = 0);

    Reason reason() const { return reason_; }
    // The system's error number of a failed open or read, else 0.
    int error() const { return error_; }
    // The reason alone, as "it is not a regular file" or the system's message.
    const std::string& why() const { return why_; }
    // Nothing of that name exists: the caller may read this as an empty file.
    bool missing() const;

private:
    Reason reason_;
    std::string why_;
    int error_;
};

// A regular file open for reading. Opening never blocks: a FIFO, a device or a folder of that
// name is refused before anything is read, so a strange file cannot hang the program or feed it
// bytes without end.
class ReadableFile final {
public:
    // Raises EFileReadError (cannotOpen, notRegularFile).
    explicit ReadableFile(std::filesystem::path path);
    ~ReadableFile();
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The size when the file was opened; it may change while it is read.
    std::uint64_t size() const { return size_; }

    // Up to `capacity` bytes; 0 only at the end. Raises EFileReadError (readFailed).
    std::size_t read(char* buffer, std::size_t capacity);

private:
    std::filesystem::path path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// The whole file, at most `maxSize` bytes: a larger file, or one that grows beyond that while it
// is read, raises EFileReadError (tooLarge) before it fills the memory.
std::string readWholeFile(const std::filesystem::path& path, std::size_t maxSize);

} // namespace tidemark
