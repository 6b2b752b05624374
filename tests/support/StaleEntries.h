#pragma once

#include <filesystem>
#include <string>
#include <vector>

// What the clean-up of stale temporaries finds beside a file: entries left alone long enough to
// count as stale, and the user's own files and folders that merely look like our temporaries.
namespace tidemark::test {

// The names in `folder`, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& folder);

// Sets every entry of `folder` (and what its folders hold) an hour back, past any grace period a
// clean-up gives a temporary that might still be in use.
void ageEntries(const std::filesystem::path& folder);

// A temporary file of ours named with `prefix` in `folder`, as a killed writer leaves it (no
// longer locked); returns its name.
std::string killedTemporaryFile(const std::filesystem::path& folder, const std::string& prefix);

// A staging folder of ours named with `prefix` in `folder` holding a file, as a process killed
// while it worked in it leaves it; returns its name.
std::string killedStagingFolder(const std::filesystem::path& folder, const std::string& prefix);

// The user's own files and folders named like temporaries of writes of `target` ("r.td.tmp-notes",
// a folder "r.td.tmp-backup/" with a file in it, a name with a random-looking tail; for a long
// name, its temporaries' shortened beginning), made beside it and aged.
class UserLookAlikes final {
public:
    explicit UserLookAlikes(const std::filesystem::path& target);

    // Their names in the folder.
    std::vector<std::string> names() const;
    // Those that are gone or no longer hold what they held.
    std::vector<std::string> lost() const;

private:
    std::filesystem::path folder_;
    std::string prefix_;
};

} // namespace tidemark::test
