#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

// Work in progress on disk that a crash must not leave behind for good. Every temporary of ours is
// held under an exclusive flock for as long as its process works on it; the kernel drops the lock
// when the process dies, however it dies. The name of a temporary ends in a code of random
// characters and a check over the whole name, so that a user's own file that merely looks like one
// ("r.td.tmp-backup") is never taken for ours. A staging folder also holds a marker file.
namespace tidemark {

// How long a temporary must have been left unchanged before the clean-up takes it for stale.
inline constexpr std::chrono::seconds temporaryGracePeriod{30};

// A stem for temporaryName: `base` followed by `stemEnd`, with `base` cut short, between two
// characters, where the temporary's name would otherwise be longer than a folder entry may be.
std::string temporaryStem(std::string_view base, std::string_view stemEnd);

// A new name for a temporary: `stem` followed by the random code and its check.
std::string temporaryName(std::string_view stem);

// Whether `name` is a name temporaryName made from a stem that ends with `stemEnd`.
bool isTemporaryName(std::string_view name, std::string_view stemEnd);

// Removes each entry of `folder` that is a stale temporary of ours: named by temporaryName from a
// stem ending with `stemEnd`, a regular file or a staging folder holding our marker (or nothing
// at all, as a process killed while making it leaves it), owned by this user, not locked by a live
// process and unchanged for temporaryGracePeriod. Leaves everything else, and says nothing when
// something cannot be removed.
void removeStaleTemporaries(const std::filesystem::path& folder, std::string_view stemEnd);

// A locked folder named by temporaryName(prefix) inside `parent`, with our marker in it, removed
// with its content when the object ends. Raises EAtomicWriteError (Step::create) when it cannot
// be made.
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

// Opens a new locked file named by temporaryName(prefix) in `folder` (O_RDWR, mode 0600) and
// stores its path; -1 with errno set when it cannot.
int createLockedFile(const std::filesystem::path& folder, const std::string& prefix,
                     std::string& path);

} // namespace tidemark
