#pragma once

#include <filesystem>
#include <string>

namespace tidemark::exporting {

// A file written under a temporary name beside its target and renamed over the target only when
// commit() is called, so a writer that fails half-way leaves the target as it was. The
// temporary name keeps the target's extension, as some libraries add or expect one.
class StagedFile final {
public:
    explicit StagedFile(const std::filesystem::path& target);
    // For libraries that put their own extension on the names they are given.
    StagedFile(const std::filesystem::path& target, const std::string& tempExtension);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Where the writer writes; the file exists and is empty.
    const std::filesystem::path& path() const { return temp_; }
    // Flushes the temporary file to disk and renames it over the target.
    void commit();

private:
    std::filesystem::path target_;
    std::filesystem::path temp_;
    bool committed_ = false;
};

} // namespace tidemark::exporting
