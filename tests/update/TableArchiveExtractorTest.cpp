/*
 * Tests extractTogether, which unpacks one named member from each of several ZIP archives over the
 * files of a folder as a single unit. The fixture fills a fresh temporary folder with old SE3.DAT
 * and SE3.IDX files and two archives holding new contents, so each test starts with exactly four
 * entries. members() names that pair of archives, and fileCount() checks that no staging folder or
 * partial file remains after a run. The tests cover kept permissions, all-or-nothing behaviour
 * when an archive is missing, a member is too large or the check refuses, the empty-folder case,
 * and removal of what a killed extraction left.
 */
#include "update/TableArchiveExtractor.h"

#include "platform/files/Temporaries.h"
#include "tests/support/StaleEntries.h"
#include "tests/support/TestPaths.h"
#include "tests/update/UpdateTestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tidemark::update {
namespace {

namespace fs = std::filesystem;

class TableArchiveExtractorTest : public ::testing::Test {
protected:
    TableArchiveExtractorTest() {
        test::writeFile(folder / "SE3.DAT", "old records");
        test::writeFile(folder / "SE3.IDX", "old index");
        test::writeZip(folder / "SE3DAT.ZIP", "SE3.DAT", "new records");
        // This archive stores its member as lower-case se3.idx while members() asks for SE3.IDX,
        // so the first test also shows that the member lookup ignores case.
        test::writeZip(folder / "SE3IDX.ZIP", "se3.idx", "new index");
    }

    std::vector<ArchiveMember> members() const {
        return {{(folder / "SE3DAT.ZIP").string(), "SE3.DAT"},
                {(folder / "SE3IDX.ZIP").string(), "SE3.IDX"}};
    }

    // Counts every entry directly in the folder, files and subfolders alike; the fixture leaves
    // four, so any other count after a run means something staged or extracted stayed behind.
    std::size_t fileCount() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()));
    }

    test::TempDir folder;
};

TEST_F(TableArchiveExtractorTest, ReplacesEveryFileAndKeepsItsPermissions) {
    ::chmod((folder / "SE3.DAT").c_str(), 0640);
    extractTogether(members(), folder.path().string());
    EXPECT_EQ(test::readFile(folder / "SE3.DAT"), "new records");
    EXPECT_EQ(test::readFile(folder / "SE3.IDX"), "new index"); // member names ignore case
    EXPECT_EQ(fs::status(folder / "SE3.DAT").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Still the two table files and the two archives: the archives are left in place and nothing
    // staged remains.
    EXPECT_EQ(fileCount(), 4u);
}

TEST_F(TableArchiveExtractorTest, ChangesNothingWhenAnyArchiveFails) {
    std::vector<ArchiveMember> failing = members();
    // The third archive does not exist, so the run fails even though the first two can be read;
    // the old files must still be in place afterwards.
    failing.push_back({(folder / "SE3BLB.ZIP").string(), "SE3.BLB"}); // not there
    try {
        extractTogether(failing, folder.path().string());
        FAIL() << "a missing archive was extracted";
    } catch (const EExtractError& error) {
        // The error has to name the archive that failed, not only report that something did.
        EXPECT_NE(error.message().find("SE3BLB.ZIP"), std::string::npos) << error.message();
    }
    EXPECT_EQ(test::readFile(folder / "SE3.DAT"), "old records");
    EXPECT_EQ(test::readFile(folder / "SE3.IDX"), "old index");
    EXPECT_EQ(fileCount(), 4u);
}

TEST_F(TableArchiveExtractorTest, AnEmptyFolderMeansTheCurrentOne) {
    const fs::path previous = fs::current_path();
    fs::current_path(folder.path());
    // With an empty folder, both the relative archive path and the target files resolve against
    // the working directory, which was just set to the fixture's folder.
    extractTogether({{"SE3DAT.ZIP", "SE3.DAT"}}, "");
    fs::current_path(previous);
    EXPECT_EQ(test::readFile(folder / "SE3.DAT"), "new records");
}

TEST_F(TableArchiveExtractorTest, RefusesAMemberBeyondTheSizeLimitAndLeavesNothing) {
    // Two MiB of zeros pack into a few KiB, as a hostile archive's gigabytes would.
    test::writeZip(folder / "SE3IDX.ZIP", "SE3.IDX", std::string(2 << 20, '\0'));
    ExtractOptions options;
    // 1 << 20 is 1048576 bytes, the number the error text must quote; the member is 2 << 20,
    // 2097152 bytes, twice the limit.
    options.memberSizeLimit = 1 << 20;
    try {
        extractTogether(members(), folder.path().string(), options);
        FAIL() << "a member beyond the limit was extracted";
    } catch (const EExtractError& error) {
        EXPECT_NE(error.message().find("larger than 1048576 bytes"), std::string::npos)
            << error.message();
    }
    EXPECT_EQ(test::readFile(folder / "SE3.DAT"), "old records");
    EXPECT_EQ(test::readFile(folder / "SE3.IDX"), "old index");
    EXPECT_EQ(fileCount(), 4u) << "nothing extracted stays behind";

    // Raising the limit to exactly the member's 2097152 bytes lets the same archives through, so a
    // size equal to the limit is allowed.
    options.memberSizeLimit = 2 << 20;
    extractTogether(members(), folder.path().string(), options);
    EXPECT_EQ(fs::file_size(folder / "SE3.IDX"), 2u << 20)
        << "a member of exactly the limit is fine";
}

TEST_F(TableArchiveExtractorTest, TheChecksVerdictComesBeforeAnyFileIsReplaced) {
    std::vector<std::string> seen;
    ExtractOptions options;
    // The check receives the staging folder after every member has been extracted there: it reads
    // both new files, confirms the target still holds the old data, then refuses by throwing.
    options.check = [&](const fs::path& extracted) {
        seen = {test::readFile(extracted / "SE3.DAT"), test::readFile(extracted / "SE3.IDX")};
        EXPECT_EQ(test::readFile(folder / "SE3.DAT"), "old records");
        throw EExtractError("not a script table");
    };
    try {
        extractTogether(members(), folder.path().string(), options);
        FAIL() << "refused files were installed";
    } catch (const EExtractError& error) {
        // The check's own exception reaches the caller with its message unchanged.
        EXPECT_EQ(error.message(), "not a script table");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"new records", "new index"}));
    EXPECT_EQ(test::readFile(folder / "SE3.DAT"), "old records");
    EXPECT_EQ(fileCount(), 4u);
}

TEST_F(TableArchiveExtractorTest, ClearsWhatAKilledExtractionLeftButNothingInUse) {
    // A folder as a killed extraction leaves it (nobody holds its lock), one that a running
    // extraction holds, and a file of the user's that only looks similar.
    const std::string killed = test::killedStagingFolder(folder.path(), ".tidemark-extract-");
    // Holds its staging folder for the rest of the test, standing for an extraction that is still
    // running.
    const TemporaryFolder running(folder.path(), ".tidemark-extract-");
    test::writeFile(folder / "tidemark-extract-notes", "mine");
    test::ageEntries(folder.path());

    extractTogether(members(), folder.path().string());

    EXPECT_FALSE(fs::exists(folder / killed));
    EXPECT_TRUE(fs::exists(running.path()));
    // A name without the leading dot is not taken for a staging folder, so the user's file is
    // kept.
    EXPECT_EQ(test::readFile(folder / "tidemark-extract-notes"), "mine");
    EXPECT_EQ(test::readFile(folder / "SE3.DAT"), "new records");
}

} // namespace
} // namespace tidemark::update
