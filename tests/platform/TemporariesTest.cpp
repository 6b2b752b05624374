/*
 * Checks that an atomic write leaves either the previous or the next whole file, and that the next
 * write clears leftover temporaries. Each test works in its own temporary folder and compares the
 * folder's sorted entry names afterwards, so any stray temporary shows up as an extra name. A
 * leftover goes only if its name starts with the target's write prefix and no live writer holds a
 * lock on it. A symbolic link with that prefix, another file's temporary and a locked file all
 * stay.
 */
#include "platform/Temporaries.h"

#include "platform/AtomicFile.h"
#include "tests/support/KilledChild.h"
#include "tests/support/TestPaths.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

namespace tidemark {
namespace {

namespace fs = std::filesystem;

// The names are sorted so that comparisons do not depend on the order the directory iterator
// yields entries. Only the last path component of each entry is kept.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFile, AWriterKilledPartWayLeavesTheOldOrTheNewFileAndNothingAfterTheNextWrite) {
    test::TempDir folder;
    const fs::path target = folder / "hklm.reg";
    writeFileAtomically(target, "first");
    // 4 << 20 bytes is 4 MiB, so each of the child's writes takes a while and the kill is likely
    // to fall inside one.
    constexpr std::size_t size = 4 << 20;
    const pid_t writer = test::runInChild([&] {
        // The fill letter cycles from a to z, so consecutive versions differ and a file mixing two
        // writes would hold two letters.
        for (char fill = 'a';; fill = fill == 'z' ? 'a' : static_cast<char>(fill + 1))
            writeFileAtomically(target, std::string(size, fill));
    });
    // The child is killed only once the target already has the large size, so at least one large
    // version was renamed into place before the kill.
    ASSERT_TRUE(test::killWhen(writer, [&] { return fs::file_size(target) == size; }));

    const std::string left = test::readFile(target);
    ASSERT_EQ(left.size(), size);
    // Every byte equals the first, which shows the file is a single version and not a blend of two
    // writes.
    EXPECT_EQ(std::count(left.begin(), left.end(), left.front()), static_cast<long>(size))
        << "one whole version";
    // This write must also remove the temporary the killed child left, so only the target remains.
    writeFileAtomically(target, "after the crash");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"hklm.reg"});
    EXPECT_EQ(test::readFile(target), "after the crash");
}

TEST(AtomicFile, ClearsOnlyUnlockedTemporariesOfItsOwnFile) {
    test::TempDir folder;
    const fs::path target = folder / "SE3.DAT";
    const std::string prefix = atomicWritePrefix(target);
    EXPECT_EQ(prefix, "SE3.DAT.tmp-");
    test::writeFile(folder / (prefix + "killed"), "half");
    fs::create_directory(folder / (prefix + "folder"));
    std::string held;
    // createLockedFile stores the name it made in held and returns the open descriptor. While fd
    // stays open, the file counts as held by another writer.
    const int fd = createLockedFile(folder.path(), prefix, held);
    ASSERT_GE(fd, 0);
    test::writeFile(folder / "SE3.IDX.tmp-other", "another file's");
    // The link's name matches the prefix, yet it is not removed.
    fs::create_symlink(folder / "elsewhere", folder / (prefix + "link"));

    // Writing the target sweeps the folder for this target's stale temporaries.
    writeFileAtomically(target, "records");

    std::vector<std::string> kept = {"SE3.DAT", "SE3.DAT.tmp-link", "SE3.IDX.tmp-other",
                                     fs::path(held).filename().string()};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(namesIn(folder.path()), kept) << "a temporary another writer holds stays";
    ::close(fd);
    // After the close the held file has no holder, so this write removes it.
    writeFileAtomically(target, "records again");
    EXPECT_EQ(namesIn(folder.path()),
              (std::vector<std::string>{"SE3.DAT", "SE3.DAT.tmp-link", "SE3.IDX.tmp-other"}));
}

TEST(TemporaryFolder, IsLockedWhileItLivesAndGoneWithIt) {
    test::TempDir folder;
    fs::path made;
    {
        const TemporaryFolder staging(folder.path(), ".build-");
        made = staging.path();
        test::writeFile(made / "SE3.DAT", "work");
        EXPECT_EQ(made.filename().string().rfind(".build-", 0), 0u);
        // The sweep runs while staging is still alive and must skip its folder.
        removeStaleTemporaries(folder.path(), ".build-");
        EXPECT_TRUE(fs::exists(made / "SE3.DAT")) << "a live folder is not stale";
    }
    EXPECT_FALSE(fs::exists(made));
    EXPECT_TRUE(namesIn(folder.path()).empty());
}

} // namespace
} // namespace tidemark
