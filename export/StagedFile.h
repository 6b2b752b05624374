#pragma once

#include "platform/files/Temporaries.h"

#include <filesystem>
#include <optional>
#include <string>

#include <sys/types.h>

namespace tidemark::exporting {

// A file written in a private staging folder of ours beside its target and renamed over the
// target only when commit() is called, so a writer that fails half-way leaves the target as it
// was. The folder is locked and marked as ours while the writer works; what a killed writer left
// of it is removed by the next write into the same folder. The target's symbolic link is followed
// and kept, and a target the user may not write is refused before anything is written. The
// staged file has a short name of its own with the target's extension, as some libraries add or
// expect one.
class StagedFile final {
public:
    explicit StagedFile(const std::filesystem::path& target);
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Where the writer writes; the file exists and is empty.
    const std::filesystem::path& path() const { return temp_; }
    // Where a library keeps its own scratch files, gone with the staging folder.
    const std::filesystem::path& folder() const { return staging_->path(); }
    // Why a write the library could not finish failed, for the message: the file size limit
    // when a write met it since the file was staged, a full disk (as `error`, the system's error
    // number where the library tells it, or the disk itself says), else `otherwise`.
    std::string failureReason(const std::string& otherwise, int error = 0) const;
    // Flushes the staged file to disk and renames it over the target.
    void commit();

private:
    bool diskFull() const;

    std::filesystem::path shown_;  // the target as the user named it, for messages
    std::filesystem::path target_; // the file that is replaced
    mode_t mode_;
    unsigned long limitHitsBefore_ = 0;
    std::optional<TemporaryFolder> staging_;
    std::filesystem::path temp_;
};

} // namespace tidemark::exporting
