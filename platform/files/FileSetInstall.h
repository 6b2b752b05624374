#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A set of files that belong together (the three files of a table) replaced as one: whatever moment
// the process dies at, the folder afterwards holds the old set or, once the next opener has
// completed the install, the new set, never a mix of both.
namespace tidemark {

// The folder inside the destination that holds a set while it is being moved into place: its
// presence is the journal of an install that is not finished yet.
inline constexpr const char* installJournalName = ".tidemark-install";

// Moves the files `names` from `staged` (a folder of ours inside `folder`, each file already
// flushed to disk) over the files of the same names in `folder`. `staged` is renamed to the
// journal first, which decides for the new set in one step; the files then follow one by one and
// the journal goes. Raises EFileError naming the folder when the new set cannot be decided for;
// the old set then stays. `staged` is gone once the call returns normally.
void installFileSet(const std::filesystem::path& staged, const std::filesystem::path& folder,
                    const std::vector<std::string>& names);

// Finishes an install into `folder` that a killed process left half done, so that every opener
// sees the whole new set. Does nothing when there is none; leaves the journal when it cannot
// finish (the opener then finds what is there and says so).
void completeInterruptedInstall(const std::filesystem::path& folder);

} // namespace tidemark
