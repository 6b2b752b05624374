/*
 * Tests that opening a table whose files are missing, damaged, mismatched, in use, or sealed with
 * an unknown password fails with one exact message. For the damage cases and the password cases,
 * the folder's bytes must also be left as they were. A parameterised fixture writes an undamaged
 * SE3 table, plain or enciphered as each DamageCase says; the case damages the folder and builds
 * the expected message. openError opens the table through a fresh Database and Table and returns
 * the text of the error. Further suites check that an oversized sealed file is refused without
 * being read into memory, the retry rules of the password event, and exclusive opens.
 */
#include "platform/Exceptions.h"
#include "platform/tables/Database.h"
#include "platform/tables/Session.h"
#include "platform/tables/Sqlite.h"
#include "platform/tables/Table.h"
#include "platform/tables/TableFiles.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TableFixtures.h"
#include "tests/support/TestPaths.h"

#include <functional>

#include <gtest/gtest.h>

using namespace tidemark;
using namespace tidemark::db;
using namespace std::string_literals;

namespace {

TableDef scriptsTable() {
    return {"SE3", {{"Name", FieldKind::Text}, {"Notes", FieldKind::Memo}}, {{"SEName", "Name"}}};
}

// Opens SE3 in `folder` with the given session and returns the error message ("" when it opened).
std::string openError(const std::filesystem::path& folder, Session& session) {
    // A fresh Database and Table on every call, so the Session is the only state that carries over
    // between calls.
    Database database(session);
    database.setDirectory(folder);
    Table table(database, "SE3Table");
    table.setTableName("SE3");
    // The open also looks up the SEName index, which the files must contain.
    table.setIndexName("SEName");
    try {
        table.open();
        return "";
    } catch (const EDatabaseError& error) {
        return error.what();
    }
}

std::string cannotOpen(const std::string& rest) {
    return "Table 'SE3' cannot be opened: " + rest;
}

// The title names the instantiated test, and enciphered decides whether SetUp seals the files.
// Both callbacks take the folder, so the messages can quote full file paths.
struct DamageCase {
    const char* title;
    bool enciphered;
    std::function<void(const std::filesystem::path&)> damage;
    std::function<std::string(const std::filesystem::path&)> message;
};

void removeFile(const std::filesystem::path& path) {
    std::filesystem::remove(path);
}

void truncateFile(const std::filesystem::path& path, std::size_t size) {
    const std::string bytes = test::readFile(path);
    // The min keeps the file whole when size exceeds its length, so a size of 0 leaves an empty
    // file.
    test::writeFile(path, bytes.substr(0, std::min(size, bytes.size())));
}

void flipByte(const std::filesystem::path& path, std::size_t offsetFromEnd) {
    std::string bytes = test::readFile(path);
    // XOR with 0x20 changes one bit, so the byte always differs from what it was. An offsetFromEnd
    // of 1 hits the last byte; the offset must lie between 1 and the file's size.
    bytes[bytes.size() - offsetFromEnd] ^= 0x20;
    test::writeFile(path, bytes);
}

// Makes the page that holds a plain file's records no b-tree page. Opening reads the table's
// description and never that page, so only a walk over the file's pages finds it.
void breakRecordsPage(const std::filesystem::path& path) {
    long long page = 0;
    long long pageSize = 0;
    {
        // The inner scope closes this connection before the file's bytes are rewritten below.
        auto db = sqlite::Connection::openFile(path, true);
        auto root = db.prepare("SELECT rootpage FROM sqlite_master WHERE name = 'records'");
        ASSERT_TRUE(root.step());
        page = root.columnInteger(0);
        auto size = db.prepare("PRAGMA page_size");
        ASSERT_TRUE(size.step());
        pageSize = size.columnInteger(0);
    }
    // Page 1 holds the schema, which the ordinary open reads. The records page must be another
    // page, so that only a walk over the file's pages finds the damage.
    ASSERT_GT(page, 1);
    std::string bytes = test::readFile(path);
    // Pages are numbered from 1, so page p starts at byte (p - 1) * pageSize: page 3 with
    // 4096-byte pages starts at byte 8192. A b-tree page's first byte is its type flag, and 0x01
    // is not a valid type.
    bytes[static_cast<std::size_t>((page - 1) * pageSize)] = 0x01;
    test::writeFile(path, bytes);
}

// An undamaged table of the case's kind, and a session that holds its password.
class TableOpenFailure : public ::testing::TestWithParam<DamageCase> {
protected:
    // The session holds the right password even for the plain cases, so only the damage can make
    // an open fail.
    void SetUp() override {
        std::optional<std::string> password;
        if (GetParam().enciphered)
            password = "right-password";
        test::writeTable(dir.path(), scriptsTable(), {{{"Name", "Engine"s}, {"Notes", "n"s}}},
                         password);
        session.addPassword("right-password");
    }

    test::TempDir dir;
    Session session;
};

TEST_P(TableOpenFailure, FailsWithAClearErrorAndWritesNothing) {
    const DamageCase& c = GetParam();
    c.damage(dir.path());
    // The snapshot is taken after the damage, so the comparison shows that the failed open itself
    // wrote, repaired or created nothing.
    const auto before = test::snapshot(dir.path());
    EXPECT_EQ(openError(dir.path(), session), c.message(dir.path()));
    EXPECT_EQ(test::snapshot(dir.path()), before);
}

// A session that opened the undamaged files before takes nothing on trust when they change.
TEST_P(TableOpenFailure, FailsAlsoInASessionThatOpenedTheTableBefore) {
    const DamageCase& c = GetParam();
    // The first open, on undamaged files, must succeed. The damage then has to be found again by
    // the second open.
    ASSERT_EQ(openError(dir.path(), session), "");
    c.damage(dir.path());
    EXPECT_EQ(openError(dir.path(), session), c.message(dir.path()));
}

// The tampered cases flip one bit in a sealed file, 100 bytes from the end of the BLB and in the
// last byte of the DAT, and must still be reported as damage. The last two cases swap in one sound
// file from another, empty table of the same definition: a plain IDX among sealed files, or a BLB
// from a second build of plain files. Both are reported as files that do not belong together, not
// as damage.
const DamageCase damageCases[] = {
    {"PlainWithoutIdx", false, [](auto& d) { removeFile(d / "SE3.IDX"); },
     [](auto& d) { return cannotOpen("the file '" + (d / "SE3.IDX").string() + "' is missing"); }},
    {"EncipheredWithoutBlb", true, [](auto& d) { removeFile(d / "SE3.BLB"); },
     [](auto& d) { return cannotOpen("the file '" + (d / "SE3.BLB").string() + "' is missing"); }},
    {"WithoutDat", true, [](auto& d) { removeFile(d / "SE3.DAT"); },
     [](auto& d) { return cannotOpen("the file '" + (d / "SE3.DAT").string() + "' is missing"); }},
    {"PlainDatTruncated", false, [](auto& d) { truncateFile(d / "SE3.DAT", 5000); },
     [](auto& d) { return cannotOpen("the file '" + (d / "SE3.DAT").string() + "' is damaged"); }},
    {"PlainBlbEmpty", false, [](auto& d) { truncateFile(d / "SE3.BLB", 0); },
     [](auto& d) { return cannotOpen("the file '" + (d / "SE3.BLB").string() + "' is damaged"); }},
    {"PlainIdxGarbage", false,
     [](auto& d) { test::writeFile(d / "SE3.IDX", std::string(8192, 'x')); },
     [](auto& d) { return cannotOpen("the file '" + (d / "SE3.IDX").string() + "' is damaged"); }},
    {"PlainDatRecordsPageBroken", false, [](auto& d) { breakRecordsPage(d / "SE3.DAT"); },
     [](auto& d) { return cannotOpen("the file '" + (d / "SE3.DAT").string() + "' is damaged"); }},
    {"EncipheredDatTruncated", true, [](auto& d) { truncateFile(d / "SE3.DAT", 3000); },
     [](auto& d) { return cannotOpen("the file '" + (d / "SE3.DAT").string() + "' is damaged"); }},
    {"EncipheredIdxHeaderOnly", true, [](auto& d) { truncateFile(d / "SE3.IDX", 40); },
     [](auto& d) { return cannotOpen("the file '" + (d / "SE3.IDX").string() + "' is damaged"); }},
    {"EncipheredBlbTampered", true, [](auto& d) { flipByte(d / "SE3.BLB", 100); },
     [](auto& d) { return cannotOpen("the file '" + (d / "SE3.BLB").string() + "' is damaged"); }},
    {"EncipheredDatTampered", true, [](auto& d) { flipByte(d / "SE3.DAT", 1); },
     [](auto& d) { return cannotOpen("the file '" + (d / "SE3.DAT").string() + "' is damaged"); }},
    {"PlainAndEncipheredMixed", true,
     [](auto& d) {
         test::TempDir other;
         test::writeTable(other.path(), scriptsTable(), {});
         std::filesystem::copy_file(other / "SE3.IDX", d / "SE3.IDX",
                                    std::filesystem::copy_options::overwrite_existing);
     },
     [](auto&) { return cannotOpen("its files do not belong together"); }},
    {"FilesOfTwoBuilds", false,
     [](auto& d) {
         test::TempDir other;
         test::writeTable(other.path(), scriptsTable(), {});
         std::filesystem::copy_file(other / "SE3.BLB", d / "SE3.BLB",
                                    std::filesystem::copy_options::overwrite_existing);
     },
     [](auto&) { return cannotOpen("its files do not belong together"); }},
};

// Test names are taken from the titles, so each title must be unique and usable as a test name.
INSTANTIATE_TEST_SUITE_P(Files, TableOpenFailure, ::testing::ValuesIn(damageCases),
                         [](const auto& info) { return std::string(info.param.title); });

// A sealed file stretched to 1.5 GB (a hole after its bytes) is damaged: its image says how large
// it must be, so it is refused before being read.
TEST(EncipheredTableFile, OfAnotherSizeThanItsImageIsDamagedWithoutBeingRead) {
    for (const char* file : {"SE3.DAT", "SE3.IDX"}) {
        test::TempDir dir;
        test::writeTable(dir.path(), scriptsTable(), {{{"Name", "Engine"s}, {"Notes", "n"s}}},
                         "right-password");
        // Resizing to 1.5 GB leaves a hole after the file's bytes. The file's size no longer
        // matches what its sealed image states.
        std::filesystem::resize_file(dir / file, 1'500'000'000ULL);
        Session session;
        session.addPassword("right-password");
        std::string message;
        const long long growth =
            test::peakMemoryGrowth([&] { message = openError(dir.path(), session); });
        EXPECT_EQ(message, cannotOpen("the file '" + (dir / file).string() + "' is damaged"));
        // 64LL << 20 is 64 MiB (67,108,864 bytes), far below the 1.5 GB size, so reading the file
        // into memory would fail this check.
        EXPECT_LT(growth, 64LL << 20) << file;
    }
}

class TablePassword : public ::testing::Test {
protected:
    void SetUp() override {
        test::writeTable(dir.path(), scriptsTable(), {{{"Name", "Engine"s}}}, "right-password");
        before = test::snapshot(dir.path());
    }
    // Every password test, whether it succeeds or fails, must leave the sealed files' bytes
    // unchanged.
    void TearDown() override { EXPECT_EQ(test::snapshot(dir.path()), before); }

    test::TempDir dir;
    test::FolderSnapshot before;
    Session session;
};

TEST_F(TablePassword, WithoutAnyPasswordTheOpenFails) {
    EXPECT_EQ(openError(dir.path(), session), cannotOpen("the password is missing or wrong"));
}

TEST_F(TablePassword, WrongPasswordFails) {
    session.addPassword("wrong-password");
    EXPECT_EQ(openError(dir.path(), session), cannotOpen("the password is missing or wrong"));
}

// The session's own wrong password fails first. The event adds the right one and asks for a retry,
// so the open succeeds after exactly one call.
TEST_F(TablePassword, EventSuppliesThePasswordAndTheOpenIsRetried) {
    session.addPassword("wrong-password");
    int calls = 0;
    session.setOnPassword([&](Session& s, bool& retry) {
        ++calls;
        s.addPassword("right-password");
        retry = true;
    });
    EXPECT_EQ(openError(dir.path(), session), "");
    EXPECT_EQ(calls, 1);
    // The second open finds the right password already in the session, so the event is not called
    // again.
    EXPECT_EQ(openError(dir.path(), session), "") << "the session keeps the password";
    EXPECT_EQ(calls, 1);
}

// The event adds the right password but does not set retry. The open still fails, after one call.
TEST_F(TablePassword, EventThatDeclinesMakesTheOpenFail) {
    int calls = 0;
    session.setOnPassword([&](Session& s, bool&) {
        ++calls;
        s.addPassword("right-password");
    });
    EXPECT_EQ(openError(dir.path(), session), cannotOpen("the password is missing or wrong"));
    EXPECT_EQ(calls, 1);
}

// Trace: the first open has no password, so call 1 adds "wrong-password" and retries. That fails,
// so call 2 adds the same password again. Nothing new was added, so the open stops instead of
// looping.
TEST_F(TablePassword, EventRetryingWithoutANewPasswordDoesNotLoop) {
    int calls = 0;
    session.setOnPassword([&](Session& s, bool& retry) {
        ++calls;
        s.addPassword("wrong-password");
        retry = true;
    });
    EXPECT_EQ(openError(dir.path(), session), cannotOpen("the password is missing or wrong"));
    EXPECT_EQ(calls, 2) << "one wrong password tried, then the same one again is refused";
}

// Two components of one database may share the files. An exclusive open needs the files to be free
// of other components, and once it holds them it keeps every other open out.
TEST(TableExclusive, ExclusiveOpenKeepsOthersOutAndIsKeptOut) {
    test::TempDir dir;
    test::writeTable(dir.path(), scriptsTable(), {});
    Session session;
    Database database(session);
    database.setDirectory(dir.path());
    Table first(database, "First"), second(database, "Second");
    for (Table* table : {&first, &second})
        table->setTableName("SE3");

    first.open();
    second.open();
    second.close();
    second.setExclusive(true);
    EXPECT_THROW(second.open(), EDatabaseError) << "another component has it open";
    first.close();
    second.open();
    try {
        first.open();
        FAIL() << "opened beside an exclusive component";
    } catch (const EDatabaseError& error) {
        EXPECT_STREQ(error.what(), "Table 'SE3' cannot be opened: it is in use");
    }
}

} // namespace
