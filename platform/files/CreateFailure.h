#pragma once

#include <filesystem>
#include <string>

namespace tidemark {

// Why a new file could not be made at `file`, told from the system's error number `error`: the
// system's own words, except where they mislead. A folder that exists but holds no new files (the
// kernel's /proc) answers "No such file or directory", and so does a missing folder; both are
// named as what they are.
std::string createFailureReason(const std::filesystem::path& file, int error);

} // namespace tidemark
