/*
 * Checks how atomic writes name their temporaries, which leftovers the next write removes, and how
 * files saved through writeFileAtomically or an IniFile behave. A temporary's name is the target's
 * prefix followed by a part that carries a check. The prefix is the file name, cut short when
 * long, plus atomicWriteStemEnd. The check lets isTemporaryName tell a name temporaryName made
 * from a user's file that merely starts the same way. A leftover goes only when its name passes
 * that check, nothing holds it locked, and it is old enough; ageEntries backdates entries to meet
 * that age. The SavedFiles suite runs the same expectations over both writing paths.
 */
#include "platform/files/Temporaries.h"

#include "platform/files/AtomicFile.h"
#include "platform/settings/IniFile.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/KilledChild.h"
#include "tests/support/LongNames.h"
#include "tests/support/StaleEntries.h"
#include "tests/support/TestPaths.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tidemark {
namespace {

namespace fs = std::filesystem;
using test::namesIn;

// Takes the vector by value and returns it sorted, so expected lists can be compared with namesIn.
std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

TEST(TemporaryNames, CarryACheckThatAUsersNameDoesNotPass) {
    const std::string name = temporaryName("r.td.tmp-");
    EXPECT_EQ(name.rfind("r.td.tmp-", 0), 0u);
    // isTemporaryName accepts either the stem end alone or the whole prefix as what the name must
    // carry. A different stem end fails.
    EXPECT_TRUE(isTemporaryName(name, ".tmp-"));
    EXPECT_TRUE(isTemporaryName(name, "r.td.tmp-"));
    EXPECT_FALSE(isTemporaryName(name, ".build-"));
    std::string changed = name;
    // "r.td.tmp-" is 9 characters, so index 9 is the first character after the prefix. Changing it
    // must break the check.
    changed[9] = changed[9] == 'a' ? 'b' : 'a';
    EXPECT_FALSE(isTemporaryName(changed, ".tmp-")) << changed;
    // Names a user might choose, including random-looking ones and the bare prefix, fail the
    // check.
    for (const char* users : {"r.td.tmp-notes", "r.td.tmp-backup", "r.td.tmp-a1B2c3d4e5F6",
                              "r.td.tmp-Ab3dEf", "r.td.tmp-"})
        EXPECT_FALSE(isTemporaryName(users, ".tmp-")) << users;
    // Text appended after a valid name makes it fail, so the check covers the name to its end.
    EXPECT_FALSE(isTemporaryName(name + ".bak", ".tmp-"));
}

// The temporary beside a file is named longer than the file; beside the longest names a folder
// holds, its beginning is cut short so that it still fits, between two characters.
TEST(TemporaryNames, BesideTheLongestNamesFitTheFolderAndStayOurs) {
    for (const std::string& letter : test::longNameLetters())
        for (const std::string& target : test::longNames(letter, ".td")) {
            SCOPED_TRACE(target);
            // For each long target, the prefix must still end with the stem end, while the part
            // before it comes from the target's start.
            const std::string prefix = atomicWritePrefix(target);
            ASSERT_TRUE(prefix.ends_with(atomicWriteStemEnd));
            const std::string kept = prefix.substr(0, prefix.size() - atomicWriteStemEnd.size());
            EXPECT_TRUE(target.starts_with(kept));
            // Keeping at least half of the target's name still shows which file the temporary
            // belongs to.
            EXPECT_GE(kept.size(), target.size() / 2) << "still tells whose it is";
            const std::string name = temporaryName(prefix);
            // The generated name fits the longest length a folder holds and does not split a
            // multi-byte character.
            EXPECT_LE(name.size(), test::longestName);
            EXPECT_TRUE(test::isWholeUtf8(name));
            EXPECT_TRUE(isTemporaryName(name, atomicWriteStemEnd));
            EXPECT_TRUE(isTemporaryName(name, prefix));
        }
    EXPECT_EQ(atomicWritePrefix("r.td"), "r.td.tmp-") << "short names are whole";
}

TEST(StaleTemporaries, BesideTheLongestNamesOnlyOursAreRemoved) {
    for (const std::string& letter : test::longNameLetters()) {
        test::TempDir folder;
        const std::vector<std::string> names = test::longNames(letter, ".DAT");
        const fs::path target = folder / names.back();
        SCOPED_TRACE(target.filename().string());
        // The look-alikes are created beside the target; after the write, all of their names must
        // remain and lost() must be empty.
        const test::UserLookAlikes users(target);
        const std::string prefix = atomicWritePrefix(target);
        const std::string killed = test::killedTemporaryFile(folder.path(), prefix);
        const std::string killedFolder = test::killedStagingFolder(folder.path(), prefix);
        // Backdating makes both leftovers old enough to count as stale.
        test::ageEntries(folder.path());

        // This write performs the sweep.
        writeFileAtomically(target, "records");

        std::vector<std::string> kept = users.names();
        kept.push_back(target.filename().string());
        EXPECT_EQ(namesIn(folder.path()), sorted(kept))
            << "gone: " << killed << ", " << killedFolder;
        EXPECT_TRUE(users.lost().empty());
        EXPECT_EQ(test::readFile(target), "records");
    }
}

TEST(StaleTemporaries, OnlyWhatIsProvablyOursAndLeftOverIsRemoved) {
    test::TempDir folder;
    const fs::path target = folder / "SE3.DAT";
    const std::string prefix = atomicWritePrefix(target);
    EXPECT_EQ(prefix, "SE3.DAT.tmp-");
    const test::UserLookAlikes users(target);
    const std::string killed = test::killedTemporaryFile(folder.path(), prefix);
    const std::string otherFiles = test::killedTemporaryFile(folder.path(), "SE3.IDX.tmp-");
    const std::string killedFolder = test::killedStagingFolder(folder.path(), prefix);
    std::string held;
    // A temporary held by an open, locked descriptor counts as another writer's and stays.
    const int heldFd = createLockedFile(folder.path(), prefix, held);
    ASSERT_GE(heldFd, 0);
    // This folder has a valid temporary name but holds a user's file, so it must stay.
    const std::string unmarked = temporaryName(prefix);
    fs::create_directory(folder / unmarked);
    test::writeFile(folder / unmarked / "notes.txt", "the user's");
    // An empty folder with a valid name stands for a write killed before its marker was written,
    // and it is removed.
    const std::string killedEarly = temporaryName(prefix);
    fs::create_directory(folder / killedEarly); // before its marker
    const std::string link = temporaryName(prefix);
    // A link and a fifo with valid names are not plain files or folders, so both stay.
    fs::create_symlink(folder / "elsewhere", folder / link);
    const std::string fifo = temporaryName(prefix);
    ASSERT_EQ(::mkfifo((folder / fifo).c_str(), 0600), 0);
    const std::string anotherUsers = test::killedTemporaryFile(folder.path(), prefix);
    // Giving the file to another owner needs the privilege to change ownership; the assert stops
    // the test where that privilege is lacking. The file must then stay.
    ASSERT_EQ(::chown((folder / anotherUsers).c_str(), 65534, 65534), 0);
    test::ageEntries(folder.path());
    // This leftover is made after the backdating, so it is too recent to count as stale and stays.
    const std::string fresh = test::killedTemporaryFile(folder.path(), prefix);

    writeFileAtomically(target, "records");

    std::vector<std::string> kept = users.names();
    kept.insert(kept.end(), {"SE3.DAT", fs::path(held).filename().string(), unmarked, link, fifo,
                             anotherUsers, fresh});
    EXPECT_EQ(namesIn(folder.path()), sorted(kept))
        << "gone: " << killed << ", " << otherFiles << ", " << killedFolder << ", " << killedEarly;
    EXPECT_TRUE(users.lost().empty());

    ::close(heldFd);
    // Aging again makes the formerly fresh leftover old. The close has already released the held
    // file.
    test::ageEntries(folder.path());
    writeFileAtomically(target, "records again");
    // Both the released file and the now-old leftover are removed by this write. Everything else
    // from the first round still stays.
    std::erase(kept, fs::path(held).filename().string());
    std::erase(kept, fresh);
    EXPECT_EQ(namesIn(folder.path()), sorted(kept)) << "left over since";
    EXPECT_TRUE(users.lost().empty());
}

TEST(AtomicFile, AWriterKilledPartWayLeavesTheOldOrTheNewFileAndNothingAfterTheNextWrite) {
    test::TempDir folder;
    const fs::path target = folder / "hklm.reg";
    writeFileAtomically(target, "first");
    constexpr std::size_t size = 4 << 20;
    const pid_t writer = test::runInChild([&] {
        for (char fill = 'a';; fill = fill == 'z' ? 'a' : static_cast<char>(fill + 1))
            writeFileAtomically(target, std::string(size, fill));
    });
    ASSERT_TRUE(test::killWhen(writer, [&] { return fs::file_size(target) == size; }));

    const std::string left = test::readFile(target);
    ASSERT_EQ(left.size(), size);
    EXPECT_EQ(std::count(left.begin(), left.end(), left.front()), static_cast<long>(size))
        << "one whole version";
    // Without this backdating, the killed child's temporary would be too recent to remove and
    // would stay in the listing.
    test::ageEntries(folder.path());
    writeFileAtomically(target, "after the crash");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"hklm.reg"});
    EXPECT_EQ(test::readFile(target), "after the crash");
}

// The writes of this layer, a plain file and FORM.INI, each of a FORM.INI that holds "old".
struct Write {
    const char* name;
    std::function<void(const fs::path&)> write;
};

// GoogleTest calls PrintTo to show a parameter, so failures name the writing path instead of
// dumping the struct's bytes.
void PrintTo(const Write& write, std::ostream* out) {
    *out << write.name;
}

class SavedFiles : public ::testing::TestWithParam<Write> {
protected:
    // Runs before each test, so every case starts from a target that holds old.
    void SetUp() override { test::writeFile(target, old); }

    void write(const fs::path& file) const { GetParam().write(file); }

    const std::string old = "old\r\n";
    // folder is declared before target, so it is built first and target can be formed inside it.
    test::TempDir folder;
    const fs::path target = folder / "FORM.INI";
};

TEST_P(SavedFiles, KeepTheUsersLookAlikesBesideThem) {
    const test::UserLookAlikes users(target);
    write(target);
    EXPECT_TRUE(users.lost().empty());
    std::vector<std::string> expected = users.names();
    expected.push_back("FORM.INI");
    EXPECT_EQ(namesIn(folder.path()), sorted(expected));
}

TEST_P(SavedFiles, ThroughASymbolicLinkReplaceTheTargetAndKeepTheLink) {
    struct Link {
        std::string name;
        std::string pointsTo; // from the link's folder; empty for an absolute path
    };
    // The relative and chain links reach the real file through one or two links. The dangling case
    // points at a path that does not exist yet.
    const Link links[] = {{"relative", "real/FORM.INI"},
                          {"absolute", ""},
                          {"chain", "second-link"},
                          {"dangling", "real/FORM.INI"}};
    fs::create_directory(folder / "real");
    const fs::path real = folder / "real" / "FORM.INI";
    fs::create_symlink("real/FORM.INI", folder / "second-link");
    for (const Link& link : links) {
        SCOPED_TRACE(link.name);
        // Each case removes the previous link and real file, so the cases do not affect one
        // another.
        fs::remove(target);
        fs::remove(real);
        if (link.name != "dangling")
            test::writeFile(real, old);
        fs::create_symlink(link.pointsTo.empty() ? real : fs::path(link.pointsTo), target);

        write(target);

        // The write goes through the link: the link stays a link, the real file gets new content,
        // and no temporary is left beside the real file.
        EXPECT_TRUE(fs::is_symlink(target));
        ASSERT_TRUE(fs::is_regular_file(real));
        EXPECT_NE(test::readFile(real), old);
        EXPECT_EQ(namesIn(folder / "real"), std::vector<std::string>{"FORM.INI"});
    }
}

TEST_P(SavedFiles, RefuseAReadOnlyFileNamingIt) {
    ::chmod(target.c_str(), 0444);
    std::string message;
    try {
        write(target);
    } catch (const Exception& error) {
        message = error.message();
    }
    // A refused write must name the file, keep the old content and leave no temporary behind.
    EXPECT_NE(message.find(target.string()), std::string::npos) << message;
    EXPECT_EQ(test::readFile(target), old);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"FORM.INI"});
}

// A name is legal up to the longest a folder holds, whatever the temporary beside it needs.
TEST_P(SavedFiles, WriteTheLongestNamesAFolderHolds) {
    std::vector<std::string> written{"FORM.INI"};
    for (const std::string& letter : test::longNameLetters())
        for (const std::string& name : test::longNames(letter, ".INI")) {
            SCOPED_TRACE(name.size());
            // messageOf yields "(no error)" when the call does not throw.
            EXPECT_EQ(test::messageOf([&] { write(folder / name); }), "(no error)");
            written.push_back(name);
        }
    EXPECT_EQ(namesIn(folder.path()), sorted(written));
}

// In the machine folders a group shares (set-group-ID, group-writable), a file the first user
// creates must stay writable by the other members, or their next save is refused as read-only.
TEST_P(SavedFiles, CreateFilesAGroupsSharedFolderLetsItsMembersWrite) {
    struct Case {
        mode_t folder;
        mode_t file;
    };
    // Only a folder that is both set-group-ID and group-writable (02775) gives a new file 0664.
    // 0755, 0775 and 02755 each give 0644.
    for (const Case& c :
         {Case{0755, 0644}, Case{0775, 0644}, Case{02755, 0644}, Case{02775, 0664}}) {
        SCOPED_TRACE(c.folder);
        fs::remove(target);
        ASSERT_EQ(::chmod(folder.path().c_str(), c.folder), 0);
        write(target);
        struct stat made {};
        ASSERT_EQ(::stat(target.c_str(), &made), 0);
        EXPECT_EQ(made.st_mode & 07777, c.file);
    }
    ::chmod(target.c_str(), 0600);
    write(target);
    struct stat kept {};
    ASSERT_EQ(::stat(target.c_str(), &kept), 0);
    EXPECT_EQ(kept.st_mode & 07777, 0600u) << "a replaced file keeps its own mode";
}

INSTANTIATE_TEST_SUITE_P(Writes, SavedFiles,
                         ::testing::Values(Write{"AtomicFile",
                                                 [](const fs::path& file) {
                                                     writeFileAtomically(file, "new content\r\n");
                                                 }},
                                           Write{"FormIni",
                                                 [](const fs::path& file) {
                                                     // The IniFile path sets one value and then writes
                                                     // the whole file with updateFile.
                                                     IniFile ini(file);
                                                     ini.writeString("Form", "Left", "12");
                                                     ini.updateFile();
                                                 }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AtomicFile, SaysAReadOnlyFileIsReadOnly) {
    test::TempDir folder;
    const fs::path target = folder / "r.td";
    test::writeFile(target, "old");
    ::chmod(target.c_str(), 0444);
    try {
        writeFileAtomically(target, "new");
        ADD_FAILURE() << "a read-only file was replaced";
    } catch (const EAtomicWriteError& error) {
        EXPECT_EQ(error.message(),
                  "Cannot write file '" + target.string() + "': the file is read-only");
        // The error's step shows that the failure came at the create step, before anything was
        // written.
        EXPECT_EQ(error.step(), EAtomicWriteError::Step::create);
    }
    EXPECT_EQ(test::readFile(target), "old");
}

TEST(TemporaryFolder, IsLockedWhileItLivesAndGoneWithIt) {
    test::TempDir folder;
    fs::path made;
    {
        const TemporaryFolder staging(folder.path(), ".build-");
        made = staging.path();
        test::writeFile(made / "SE3.DAT", "work");
        EXPECT_EQ(made.filename().string().rfind(".build-", 0), 0u);
        // Backdating leaves the lock as the only thing that keeps the live folder from being
        // removed.
        test::ageEntries(folder.path());
        removeStaleTemporaries(folder.path(), ".build-");
        EXPECT_TRUE(fs::exists(made / "SE3.DAT")) << "a live folder is not stale";
    }
    // Leaving the scope removes the folder with its contents, and nothing else is left behind.
    EXPECT_FALSE(fs::exists(made));
    EXPECT_TRUE(namesIn(folder.path()).empty());
}

} // namespace
} // namespace tidemark
