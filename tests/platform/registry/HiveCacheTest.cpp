/*
 * Tests hivefile::loadShared, which hands out one shared, read-only hive per path. It must give
 * back the same object while the file is unchanged, and load afresh after any change on disk. Each
 * test changes the file in a way that keeps its size, and sometimes its times, to show which facts
 * about the file the cache compares: a rewrite in place, a rename over the file, a write from
 * another process, a symlink pointed elsewhere, removal, damage, and an old modification time put
 * back. A hive already handed out must keep its old contents after a reload.
 */
#include "platform/registry/HiveCache.h"

#include "platform/Exceptions.h"
#include "platform/registry/Registry.h"
#include "tests/platform/registry/HiveTestSupport.h"
#include "tests/support/TestPaths.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tidemark {
namespace {

using test::writeFile;

// Two hives of the same size that differ in one value.
std::string hiveWith(char digit) {
    return std::string("REGEDIT4\n\n[Software\\Veltrami\\Network]\n\"Count\"=\"") + digit + "\"\n";
}

// Gives "(no hive)" for a null pointer, so a failed load shows in the expectation's message
// instead of crashing. The value is asked for as "count" while the file spells it "Count", so the
// lookup is expected to ignore case.
std::string countIn(const std::shared_ptr<const RegistryHive>& hive) {
    if (!hive)
        return "(no hive)";
    return hive->findKey("Software\\Veltrami\\Network")->findValue("count")->text();
}

// Overwrites the file's bytes where they stand: same inode, same size.
void rewriteInPlace(const std::filesystem::path& path, const std::string& text) {
    // Opened without O_TRUNC and written at offset 0, so the file is never empty or shorter in
    // between; with hives of equal size, every old byte is overwritten.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    ::close(fd);
}

TEST(HiveCache, AnUnchangedHiveIsTheOneLoadedBefore) {
    test::TempDir folder;
    writeFile(folder / "hklm.reg", hiveWith('1'));
    const auto first = hivefile::loadShared(folder / "hklm.reg");
    const auto again = hivefile::loadShared(folder / "hklm.reg");
    EXPECT_EQ(countIn(first), "1");
    // Compares pointers: the second load must return the cached object itself, not an equal copy.
    EXPECT_EQ(again, first);
}

// One named way of changing the hive on disk; `what` labels any failure through SCOPED_TRACE.
struct DiskChange {
    const char* what;
    std::function<void(const test::TempDir&)> change;
};

class HiveCacheChange : public testing::TestWithParam<DiskChange> {};

// Each change comes right after the load, within the same tick of the file's clock, and keeps
// the file's size.
TEST_P(HiveCacheChange, IsSeenAtTheNextLoad) {
    SCOPED_TRACE(GetParam().what);
    test::TempDir folder;
    writeFile(folder / "a.reg", hiveWith('1'));
    // The hive is loaded through a symlink so that one case can point the link elsewhere while
    // a.reg stays as it was.
    std::filesystem::create_symlink(folder / "a.reg", folder / "hklm.reg");
    const auto before = hivefile::loadShared(folder / "hklm.reg");
    ASSERT_EQ(countIn(before), "1");
    GetParam().change(folder);
    const auto after = hivefile::loadShared(folder / "hklm.reg");
    EXPECT_EQ(countIn(after), "2");
    EXPECT_EQ(countIn(before), "1") << "a hive handed out never changes";
}

INSTANTIATE_TEST_SUITE_P(
    OnDisk, HiveCacheChange,
    testing::Values(DiskChange{"rewritten in place",
                               [](const test::TempDir& folder) {
                                   rewriteInPlace(folder / "a.reg", hiveWith('2'));
                               }},
                    DiskChange{"replaced by a rename",
                               [](const test::TempDir& folder) {
                                   writeFile(folder / "new.reg", hiveWith('2'));
                                   // The rename gives a.reg a new inode while its name and size
                                   // stay the same.
                                   std::filesystem::rename(folder / "new.reg", folder / "a.reg");
                               }},
                    DiskChange{"rewritten by another process",
                               [](const test::TempDir& folder) {
                                   // runInChildProcess returns the empty string on success, so any
                                   // failure text from the child shows up in this expectation.
                                   EXPECT_EQ(test::runInChildProcess([&] {
                                                 rewriteInPlace(folder / "a.reg", hiveWith('2'));
                                                 return std::string();
                                             }),
                                             "");
                               }},
                    DiskChange{"the link turned to another file",
                               [](const test::TempDir& folder) {
                                   writeFile(folder / "b.reg", hiveWith('2'));
                                   // The link is removed and made again, since create_symlink
                                   // fails on an existing path; b.reg is a different file of the
                                   // same size, reached by the same name.
                                   std::filesystem::remove(folder / "hklm.reg");
                                   std::filesystem::create_symlink(folder / "b.reg",
                                                                   folder / "hklm.reg");
                               }}),
    [](const testing::TestParamInfo<DiskChange>& info) {
        // Test names may hold only letters, digits and underscores, so the case index is used
        // instead of `what`, giving Change0 to Change3.
        return "Change" + std::to_string(info.index);
    });

TEST(HiveCache, AHiveRemovedOrDamagedIsNotHandedOutAgain) {
    test::TempDir folder;
    const std::filesystem::path hive = folder / "hklm.reg";
    writeFile(hive, hiveWith('1'));
    ASSERT_EQ(countIn(hivefile::loadShared(hive)), "1");
    std::filesystem::remove(hive);
    // A removed file must not be served from the cache; loadShared gives nullptr for a missing
    // hive.
    EXPECT_EQ(hivefile::loadShared(hive), nullptr);
    // A value line with no section above it; loading this is expected to throw rather than yield
    // the earlier hive.
    writeFile(hive, "REGEDIT4\n\"Count\"=\"1\"\n");
    EXPECT_THROW(hivefile::loadShared(hive), ERegistryException);
    writeFile(hive, hiveWith('2'));
    EXPECT_EQ(countIn(hivefile::loadShared(hive)), "2");
}

// A file whose last change lies well before its load is taken by its times alone; a change in
// place keeps device, inode and size, and even a modification time set back, but not the change
// time.
TEST(HiveCache, ASettledHiveChangedInPlaceIsSeen) {
    test::TempDir folder;
    const std::filesystem::path hive = folder / "hklm.reg";
    writeFile(hive, hiveWith('1'));
    struct stat written {};
    ASSERT_EQ(::stat(hive.c_str(), &written), 0);
    // Sleeping 2.2 seconds puts the file's last change well before the load, so the cache may
    // judge the file by its times alone.
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    const auto settled = hivefile::loadShared(hive);
    // A second load of the untouched, settled file must return the cached object.
    EXPECT_EQ(hivefile::loadShared(hive), settled);
    rewriteInPlace(hive, hiveWith('2'));
    // utimensat takes the access time first and the modification time second; putting both back
    // leaves only the change time, which utimensat itself updates, different from what the cache
    // saw.
    const timespec times[2] = {written.st_atim, written.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, hive.c_str(), times, 0), 0);
    EXPECT_EQ(countIn(hivefile::loadShared(hive)), "2");
}

TEST(HiveCache, OpenKeySeesAValueAnotherProcessWroteBetweenOpens) {
    test::TempDir folder;
    const std::filesystem::path hive = folder / "hklm.reg";
    writeFile(hive, test::installedHive);
    // The Registry object stays alive across the child's write, so its second OpenKey must reread
    // the file rather than reuse what the first one loaded.
    Registry registry(hive);
    ASSERT_TRUE(registry.OpenKey("Software\\Veltrami\\Network"));
    EXPECT_EQ(registry.ReadString("FTPLastSE3"), "old marker");
    EXPECT_EQ(test::runInChildProcess([&] {
                  Registry other(hive);
                  other.OpenKey("Software\\Veltrami\\Network");
                  other.WriteString("FTPLastSE3", "new marker");
                  return std::string();
              }),
              "");
    ASSERT_TRUE(registry.OpenKey("Software\\Veltrami\\Network"));
    EXPECT_EQ(registry.ReadString("FTPLastSE3"), "new marker");
    // The child's write must have kept the key's other values.
    EXPECT_EQ(registry.ReadString("ProxyUsername"), "proxy user");
}

} // namespace
} // namespace tidemark
