#pragma once

#include <filesystem>
#include <string_view>

namespace tidemark {

// Replaces `path` by `bytes` so that a crash or a full disk leaves either the old file or the new
// one: a temporary file beside it, flushed to disk, renamed over it, and the folder flushed.
// Raises EFileError naming the file when any step fails; the old file then stays as it was.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

} // namespace tidemark
