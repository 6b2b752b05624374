#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tidemark {

// Replaces `path` by `bytes` so that a crash or a full disk leaves either the old file or the new
// one: a temporary file beside it, flushed to disk, renamed over it, and the folder flushed.
// Raises EFileError naming the file when any step fails; the old file then stays as it was.
// A write killed before its end leaves no file behind, or one named with atomicWritePrefix(path)
// that the next write of the same path removes.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// How the temporary files of writes of `path` begin, beside it.
std::string atomicWritePrefix(const std::filesystem::path& path);

} // namespace tidemark
