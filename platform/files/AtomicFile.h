#pragma once

#include "platform/Exceptions.h"

#include <filesystem>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace tidemark {

// Replaces `path` by `bytes` so that a crash or a full disk leaves either the old file or the new
// one: a temporary file beside it, flushed to disk, renamed over it, and the folder flushed.
// A symbolic link stays and its target is replaced, as an editor does. Raises EAtomicWriteError
// naming the file when any step fails, or when the user may not write the file; the old file then
// stays as it was. A write killed before its end leaves no file behind, or a temporary named with
// atomicWritePrefix(path) that the next write into the same folder removes.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// The file a write of `path` replaces: `path` with the symbolic links of its last part followed.
// Raises EAtomicWriteError (Step::create) naming `path` when the links loop or the existing file
// may not be written by this user: its mode forbids it (even to root, for whom a file without a
// write bit is still meant to be read-only) or the system refuses.
std::filesystem::path checkedWriteTarget(const std::filesystem::path& path);

// The mode a write gives `target`: that of the file it replaces; for a new file 0644, or 0664 in a
// folder shared by a group (group-writable with the set-group-ID bit, as the installed machine
// folders are), so that the other members may replace it later as the first one did.
mode_t writtenFileMode(const std::filesystem::path& target);

// How the temporary files and staging folders of writes of `path` begin, beside it: its name,
// cut short where the temporaries' names would not fit in the folder.
std::string atomicWritePrefix(const std::filesystem::path& path);

// How the names of those temporaries end before their random part, whatever file they are for:
// the clean-up before each write looks for this.
inline constexpr std::string_view atomicWriteStemEnd = ".tmp-";

// Flushes a folder's entries to disk, so a file renamed into it stays there after a crash. A folder
// that cannot be opened is left as it is: the rename itself has already succeeded.
void syncFolder(const std::filesystem::path& folder);

} // namespace tidemark
