#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

namespace tidemark::db {

enum class TableAccess {
    Inspect,   // only to read the files; takes no lock
    Shared,    // open beside other shared components
    Exclusive, // no other component, in this or another process, may have the table open
};

// The three files of a table held open for one component. The descriptors are shared by every
// component of the process that uses the same files and closed only when the last one lets go:
// closing any descriptor of a file drops every POSIX lock the process holds on it, SQLite's
// included, so a file that a connection may have locked must never be closed behind its back.
// The table's lock is a flock on the .DAT file, counted within the process.
class TableFileLease final {
public:
    // Raises EDatabaseError when a file is missing or the access cannot be granted ("in use").
    // An install of new files into the folder that a killed process left half done is completed
    // first, so the files are the old set or the new one (see completeInterruptedInstall).
    TableFileLease(const std::filesystem::path& folder, const std::string& table,
                   TableAccess access);
    ~TableFileLease();
    TableFileLease(const TableFileLease&) = delete;
    TableFileLease& operator=(const TableFileLease&) = delete;

    // Reads up to `size` bytes from the start of file 0 (.DAT), 1 (.IDX) or 2 (.BLB).
    std::string readPrefix(std::size_t which, std::size_t size) const;
    // Reads up to `size` bytes of a file from `offset` on into `buffer`; returns how many it read
    // (fewer at the file's end).
    std::size_t read(std::size_t which, std::uint64_t offset, char* buffer, std::size_t size) const;
    // The file's size now.
    std::uint64_t size(std::size_t which) const;

private:
    // Device and inode: the identity of a file, whatever name it is reached by.
    using FileKey = std::pair<unsigned long long, unsigned long long>;

    void release();

    std::string table_;
    std::array<std::filesystem::path, 3> paths_;
    std::array<FileKey, 3> keys_{};
    std::array<int, 3> fds_{-1, -1, -1};
    std::size_t held_ = 0;
    TableAccess access_;
};

} // namespace tidemark::db
