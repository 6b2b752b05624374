#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Work in progress on disk that a crash must not leave behind for good. Every temporary of ours is
// held under an exclusive flock for as long as its process works on it; the kernel drops the lock
// when the process dies, however it dies. An unlocked temporary with one of our prefixes is thus
// left over from a killed process, and the next run that works in the same folder removes it.
namespace tidemark {

// Removes every entry of `folder` whose name begins with `prefix`, that belongs to this user, is
// no symbolic link and is not locked by a live process (a folder with its content). Leaves
// everything else, and says nothing when something cannot be removed.
void removeStaleTemporaries(const std::filesystem::path& folder, std::string_view prefix);

// A locked folder named `prefix` and random characters inside `parent`, removed with its content
// when the object ends. Raises EFileError when it cannot be made.
class TemporaryFolder final {
public:
    TemporaryFolder(const std::filesystem::path& parent, const std::string& prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    int fd_ = -1; // holds the lock
};

// Opens a new locked file named `prefix` and random characters in `folder` (O_RDWR, mode 0600) and
// stores its path; -1 with errno set when it cannot.
int createLockedFile(const std::filesystem::path& folder, const std::string& prefix,
                     std::string& path);

} // namespace tidemark
