#pragma once

#include "platform/Exceptions.h"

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
// a checksum that does not match, or a file that cannot be written.
class EExtractError final : public Exception {
public:
    using Exception::Exception;
};

// Extracts every member into `folder` (the current folder when empty) as one step: each member
// goes to a temporary file beside its destination and is checked whole (size and checksum); only
// when all of them extracted are the temporary files moved over the destination files. On any
// failure it raises EExtractError and every destination file stays as it was, so a bad archive
// never leaves a table of mixed versions.
void extractTogether(const std::vector<ArchiveMember>& members, const std::string& folder);

} // namespace tidemark::update
