#pragma once

#include "platform/Exceptions.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace tidemark {

// The failure of an atomic write, telling whether the new file could not even be started (no
// right to create a file there) or failed later (a full disk), with the system's error number.
class EAtomicWriteError final : public EFileError {
public:
    enum class Step { create, write, replace };
    EAtomicWriteError(Step step, int error, const std::string& message)
        : EFileError(message), step_(step), error_(error) {}
    Step step() const { return step_; }
    int error() const { return error_; }

private:
    Step step_;
    int error_;
};

// Replaces `path` by `bytes` so that a crash or a full disk leaves either the old file or the new
// one: a temporary file beside it, flushed to disk, renamed over it, and the folder flushed.
// Raises EAtomicWriteError naming the file when any step fails; the old file then stays as it was.
// A write killed before its end leaves no file behind, or one named with atomicWritePrefix(path)
// that the next write of the same path removes.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// How the temporary files of writes of `path` begin, beside it.
std::string atomicWritePrefix(const std::filesystem::path& path);

// Flushes a folder's entries to disk, so a file renamed into it stays there after a crash. A folder
// that cannot be opened is left as it is: the rename itself has already succeeded.
void syncFolder(const std::filesystem::path& folder);

} // namespace tidemark
