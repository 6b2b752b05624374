#include "update/TableArchiveExtractor.h"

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
        test::writeZip(folder / "SE3IDX.ZIP", "se3.idx", "new index");
    }

    std::vector<ArchiveMember> members() const {
        return {{(folder / "SE3DAT.ZIP").string(), "SE3.DAT"},
                {(folder / "SE3IDX.ZIP").string(), "SE3.IDX"}};
    }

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
    EXPECT_EQ(fileCount(), 4u);
}

TEST_F(TableArchiveExtractorTest, ChangesNothingWhenAnyArchiveFails) {
    std::vector<ArchiveMember> failing = members();
    failing.push_back({(folder / "SE3BLB.ZIP").string(), "SE3.BLB"}); // not there
    try {
        extractTogether(failing, folder.path().string());
        FAIL() << "a missing archive was extracted";
    } catch (const EExtractError& error) {
        EXPECT_NE(error.message().find("SE3BLB.ZIP"), std::string::npos) << error.message();
    }
    EXPECT_EQ(test::readFile(folder / "SE3.DAT"), "old records");
    EXPECT_EQ(test::readFile(folder / "SE3.IDX"), "old index");
    EXPECT_EQ(fileCount(), 4u);
}

TEST_F(TableArchiveExtractorTest, AnEmptyFolderMeansTheCurrentOne) {
    const fs::path previous = fs::current_path();
    fs::current_path(folder.path());
    extractTogether({{"SE3DAT.ZIP", "SE3.DAT"}}, "");
    fs::current_path(previous);
    EXPECT_EQ(test::readFile(folder / "SE3.DAT"), "new records");
}

} // namespace
} // namespace tidemark::update
