/*
 * Tests hivefile::load and hivefile::update, and the Registry writes built on them. Threads and
 * processes write disjoint values into one hive through fresh Registry objects, and every value
 * must survive; this shows that each store is a whole read, change and write guarded by the
 * ".lock" file beside the hive. Other tests check four rules: update stores nothing when its
 * change returns false, and creates a missing hive only with Missing::CreateEmpty; load gives no
 * value for a missing path, a folder, a FIFO or a device, and throws for a damaged or oversized
 * hive. A writer killed mid-store must leave a whole hive, and the next update must clear its
 * leftovers without touching the user's look-alike files, even under the longest names.
 */
#include "platform/registry/HiveFile.h"

#include "platform/Exceptions.h"
#include "platform/files/AtomicFile.h"
#include "platform/registry/Regedit4Format.h"
#include "platform/registry/Registry.h"
#include "tests/platform/registry/HiveTestSupport.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/KilledChild.h"
#include "tests/support/LongNames.h"
#include "tests/support/StaleEntries.h"
#include "tests/support/TestPaths.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tidemark {
namespace {

using test::readFile;
using test::writeFile;

constexpr const char* networkKey = "Software\\Veltrami\\Network";
constexpr int writers = 4;
constexpr int writesEach = 15;

// Gives each write of each writer its own name; for example, writer 2's last write is "W2-14",
// with data "14".
std::string valueName(int writer, int write) {
    return "W" + std::to_string(writer) + "-" + std::to_string(write);
}

void writeValuesOf(const std::filesystem::path& hive, int writer) {
    for (int write = 0; write < writesEach; ++write) {
        // A fresh Registry per write makes every write a separate load, change and store, so
        // concurrent writers interleave at the level of the file.
        Registry registry(hive);
        if (!registry.OpenKey(networkKey))
            throw ERegistryException("key did not open");
        registry.WriteString(valueName(writer, write), std::to_string(write));
    }
}

// Lists every expected value that does not read back with its data; 4 writers × 15 writes give 60
// names. HTTPReadTimeout comes from the installed hive, so checking it shows the writes kept the
// file's earlier content.
std::vector<std::string> missingValues(const std::filesystem::path& hive) {
    Registry registry(hive);
    std::vector<std::string> missing;
    // If the key itself is gone, one entry names it and nothing else is checked.
    if (!registry.OpenKey(networkKey))
        return {"the key"};
    for (int writer = 0; writer < writers; ++writer)
        for (int write = 0; write < writesEach; ++write)
            if (registry.ReadString(valueName(writer, write)) != std::to_string(write))
                missing.push_back(valueName(writer, write));
    if (registry.ReadString("HTTPReadTimeout") != "30000")
        missing.push_back("HTTPReadTimeout");
    return missing;
}

class HiveFileTest : public testing::Test {
protected:
    void SetUp() override { writeFile(hivePath, test::installedHive); }

    test::TempDir folder;
    std::filesystem::path hivePath = folder / "hklm.reg";
};

TEST_F(HiveFileTest, ConcurrentThreadsLoseNoWrite) {
    std::vector<std::thread> threads;
    // Each thread writes only its own slot, so the vector needs no lock; an empty string means
    // that writer threw nothing.
    std::vector<std::string> failures(writers);
    for (int writer = 0; writer < writers; ++writer)
        threads.emplace_back([&, writer] {
            try {
                writeValuesOf(hivePath, writer);
            } catch (const std::exception& error) {
                failures[writer] = error.what();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<std::string>(writers));
    EXPECT_EQ(missingValues(hivePath), std::vector<std::string>());
}

TEST_F(HiveFileTest, ConcurrentProcessesLoseNoWrite) {
    std::vector<pid_t> children;
    for (int writer = 0; writer < writers; ++writer) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // _exit ends the child without returning into the test framework, running exit
            // handlers or flushing stdio buffers it inherited; status 1 reports any exception.
            try {
                writeValuesOf(hivePath, writer);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Each child must have exited normally with status 0, meaning all 15 of its writes
        // succeeded.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(missingValues(hivePath), std::vector<std::string>());
}

TEST_F(HiveFileTest, WriterWaitsWhileAnotherHoldsTheLock) {
    // The writer is expected to lock this same file beside the hive; here the test takes it first.
    const int holder = ::open((hivePath.string() + ".lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(holder, 0);
    // flock locks belong to the open file description, so the writer thread's own open of the lock
    // file conflicts with this one even within the same process.
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    // Atomic because the writer thread sets it while this thread reads it.
    std::atomic<bool> done = false;
    std::thread writer([&] {
        writeValuesOf(hivePath, 0);
        done = true;
    });
    // 150 ms gives the writer time to have written, had it not waited.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(done) << "wrote while the lock was held";
    EXPECT_EQ(readFile(hivePath), test::installedHive);
    ::close(holder);
    // Closing the only descriptor above released the flock, so the writer can now finish.
    writer.join();
    EXPECT_TRUE(done);
    Registry registry(hivePath);
    ASSERT_TRUE(registry.OpenKey(networkKey));
    // Writer 0's last value, "W0-14" with data "14", shows all its writes went through after the
    // wait.
    EXPECT_EQ(registry.ReadString(valueName(0, writesEach - 1)), std::to_string(writesEach - 1));
}

TEST_F(HiveFileTest, UpdateStoresNothingWhenTheChangeDeclines) {
    // An unusual layout that a rewrite would not reproduce byte for byte, so any store would show
    // in the file.
    writeFile(hivePath, "REGEDIT4\n[K]\n\"unusual\"  =  \"layout\"\n");
    // The change alters the hive but returns false; update must then return false and leave the
    // file as it was.
    EXPECT_FALSE(hivefile::update(hivePath, [](RegistryHive& hive) {
        hive.ensureKey("Other");
        return false;
    }));
    EXPECT_EQ(readFile(hivePath), "REGEDIT4\n[K]\n\"unusual\"  =  \"layout\"\n");
}

TEST_F(HiveFileTest, MissingHiveIsCreatedOnlyWhenAsked) {
    const std::filesystem::path fresh = folder / "fresh.reg";
    const auto addKey = [](RegistryHive& hive) {
        hive.ensureKey("Software\\Veltrami\\MsgShow");
        return true;
    };
    // Without CreateEmpty, a missing hive stays missing and update returns false, even though the
    // change itself returns true.
    EXPECT_FALSE(hivefile::update(fresh, addKey));
    EXPECT_FALSE(std::filesystem::exists(fresh));
    EXPECT_TRUE(hivefile::update(fresh, addKey, hivefile::Missing::CreateEmpty));
    // A new hive holds the header, a blank line, and the added key followed by a blank line.
    EXPECT_EQ(readFile(fresh), "REGEDIT4\n\n[Software\\Veltrami\\MsgShow]\n\n");
}

TEST_F(HiveFileTest, LoadTellsAMissingHiveFromADamagedOne) {
    // has_value() being false marks "no hive"; damage instead throws, as the REGEDIT5 header does
    // below.
    EXPECT_FALSE(hivefile::load(folder / "none.reg").has_value());
    EXPECT_FALSE(hivefile::load(folder.path()).has_value()) << "a folder is no hive";
    writeFile(hivePath, "REGEDIT5\n");
    EXPECT_THROW(hivefile::load(hivePath), ERegistryException);
}

TEST_F(HiveFileTest, AFifoOrDeviceReadsAsNoHiveAtOnce) {
    for (const auto& hostile : test::hostileFileCases()) {
        const auto path = folder / (hostile.name + ".reg");
        test::makeHostileFile(path, hostile.kind);
        // Starts true, so a load that never completes still fails the expectation below.
        bool found = true;
        EXPECT_TRUE(
            test::finishesWithoutHanging([&] { found = hivefile::load(path).has_value(); }, path))
            << hostile.name;
        EXPECT_FALSE(found) << hostile.name;
    }
}

// A hive far beyond any machine's keys is damaged, not missing, and is not read into memory.
TEST_F(HiveFileTest, AHugeHiveIsDamagedAndNotRead) {
    // A sparse file of 1 GiB (1 << 30 bytes) with a valid start, taking little disk space.
    test::makeSparseFile(hivePath, "REGEDIT4\n\n[Software]\n", 1ULL << 30);
    std::string message;
    const long long growth = test::peakMemoryGrowth(
        [&] { message = test::messageOf([&] { hivefile::load(hivePath); }); });
    EXPECT_EQ(message, "Cannot read \"" + hivePath.string() + "\": it is larger than 64 MiB.");
    // 64LL << 20 is 64 MiB; growth below that shows the file was refused by its size rather than
    // read.
    EXPECT_LT(growth, 64LL << 20);
}

TEST_F(HiveFileTest, AtomicWriteIntoAMissingFolderFailsCleanly) {
    // The parent folder does not exist, so the write throws EFileError; a write into an existing
    // folder must then replace the file's content.
    EXPECT_THROW(writeFileAtomically(folder / "no such folder" / "file", "x"), EFileError);
    writeFileAtomically(hivePath, "replaced");
    EXPECT_EQ(readFile(hivePath), "replaced");
}

TEST(HiveFile, AWriteKilledPartWayLeavesAWholeHiveAndTheNextWriteClearsItsRemains) {
    test::TempDir folder;
    const std::filesystem::path hive = folder / "hklm.reg";
    // The starting hive is under 1000 bytes, so a file size past 1000 means at least one 1 MiB
    // store has landed.
    writeFile(hive, "REGEDIT4\r\n\r\n[Software\\Veltrami\\Network]\r\n");
    auto storeBlock = [&](char fill) {
        hivefile::update(hive, [&](RegistryHive& stored) {
            stored.ensureKey(networkKey)
                .setValue(RegistryValue::textValue("Block", std::string(1 << 20, fill)));
            return true;
        });
    };
    // The child stores blocks of 'a' through 'z' and round again without end, so the kill lands at
    // an arbitrary point in some write.
    const pid_t writer = test::runInChild([&] {
        for (char fill = 'a';; fill = fill == 'z' ? 'a' : static_cast<char>(fill + 1))
            storeBlock(fill);
    });
    ASSERT_TRUE(test::killWhen(writer, [&] { return std::filesystem::file_size(hive) > 1000; }));

    // Whatever the kill cut short, the file must hold one complete store: a 1 MiB block of a
    // single letter.
    const std::optional<RegistryHive> left = hivefile::load(hive);
    ASSERT_TRUE(left) << "the hive still parses";
    const std::string block = left->findKey(networkKey)->findValue("Block")->text();
    ASSERT_EQ(block.size(), 1u << 20);
    EXPECT_EQ(block.find_first_not_of(block.front()), std::string::npos) << "one whole write";

    // Ages the folder's entries so the killed write's leftovers count as stale for the next
    // update.
    test::ageEntries(folder.path());
    storeBlock('!');
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // After that update, only the hive and its lock file remain.
    EXPECT_EQ(names, (std::vector<std::string>{"hklm.reg", "hklm.reg.lock"}));
}

TEST_F(HiveFileTest, UpdateKeepsTheUsersFilesNamedLikeItsTemporaries) {
    // Creates user files whose names look like the update's temporaries.
    const test::UserLookAlikes users(hivePath);
    EXPECT_TRUE(hivefile::update(hivePath, [](RegistryHive& hive) {
        hive.ensureKey(networkKey).setValue(RegistryValue::textValue("Changed", "yes"));
        return true;
    }));
    // Every look-alike must still be there, and the update may add only the hive and its lock.
    EXPECT_TRUE(users.lost().empty());
    std::vector<std::string> expected = users.names();
    expected.insert(expected.end(), {"hklm.reg", "hklm.reg.lock"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(test::namesIn(folder.path()), expected);
}

// A hive may lie under any name a folder holds; its lock and its temporaries beside it still fit.
TEST_F(HiveFileTest, UpdatesAHiveUnderTheLongestNamesAFolderHolds) {
    for (const std::string& letter : test::longNameLetters())
        for (const std::string& name : test::longNames(letter, ".reg")) {
            SCOPED_TRACE(name.size());
            const std::filesystem::path hive = folder / name;
            // messageOf is expected to give "(no error)", so any exception's text shows in the
            // failure.
            EXPECT_EQ(test::messageOf([&] {
                          hivefile::update(
                              hive,
                              [](RegistryHive& edited) {
                                  edited.ensureKey(networkKey)
                                      .setValue(RegistryValue::textValue("Long", "yes"));
                                  return true;
                              },
                              hivefile::Missing::CreateEmpty);
                      }),
                      "(no error)");
            // CreateEmpty made the missing hive; reading it back through Registry checks the
            // stored value.
            Registry registry(hive);
            EXPECT_TRUE(registry.OpenKey(networkKey));
            EXPECT_EQ(registry.ReadString("Long"), "yes");
        }
    // Every name left in the folder, lock and temporaries included, must fit within longestName.
    for (const std::string& entry : test::namesIn(folder.path()))
        EXPECT_LE(entry.size(), test::longestName);
}

} // namespace
} // namespace tidemark
