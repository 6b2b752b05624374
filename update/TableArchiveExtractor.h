#pragma once

#include "platform/Exceptions.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tidemark::update {

// One file to take out of a ZIP archive: the archive's path and the name of the member, which is
// also the name the file gets in the destination folder.
struct ArchiveMember {
    std::string archivePath;
    std::string memberName;
};

// An archive that cannot be opened, a missing member, a compression method that is not handled,
// a checksum that does not match, a member larger than allowed, a file that cannot be written, or
// extracted files that the caller's check refuses.
class EExtractError final : public Exception {
public:
    using Exception::Exception;
};

// Far above any real script table file, and far below what a hostile archive could unpack to.
inline constexpr std::uint64_t maxExtractedMemberSize = std::uint64_t{1} << 30; // 1 GiB

struct ExtractOptions {
    // A member that declares or unpacks to more bytes than this fails the extraction.
    std::uint64_t memberSizeLimit = maxExtractedMemberSize;
    // Called with the folder that holds every extracted member under its own name, before any of
    // them replaces its destination; raises EExtractError to refuse them.
    std::function<void(const std::filesystem::path& extracted)> check;
};

// Extracts every member into `folder` (the current folder when empty) as one step: the members go
// to a private temporary folder inside it and are checked whole (size, checksum, then
// `options.check`); only when all of them passed are they moved over the destination files. On any
// failure it raises EExtractError and every destination file stays as it was, so a bad archive
// never leaves a table of mixed versions; nothing extracted is left behind, also after a crash
// (the next extraction into the folder clears it). The files replace their destinations as one
// set (see installFileSet): a crash while they move leaves an install that the next opener of the
// table, or the next extraction, completes.
void extractTogether(const std::vector<ArchiveMember>& members, const std::string& folder,
                     const ExtractOptions& options = {});

} // namespace tidemark::update
