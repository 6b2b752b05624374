/*
 * Runs a whole RemoteUpdateRun against pyftpdlib with archives of real enciphered script tables,
 * then checks the results. The checks cover the memo lines the window shows, the FTPLastSE3 marker
 * in the settings hive, and the engine names read back through the table engine. The fixture
 * publishes one table on the server and keeps a different one locally, so an install is visible.
 * Each JvXPButton1Click is one full run: connect, compare the listing line with the marker, fetch
 * and unpack three archives, then disconnect. A refused table must leave both the local table and
 * the marker as they were.
 */
#include "engine/script/ScriptTable.h"
#include "platform/tables/Database.h"
#include "platform/tables/Session.h"
#include "platform/tables/Sqlite.h"
#include "platform/tables/Table.h"
#include "tests/support/PyFtpServer.h"
#include "tests/support/TableFixtures.h"
#include "tests/support/TestPaths.h"
#include "tests/update/UpdateTestSupport.h"
#include "update/FtpClient.h"
#include "update/RemoteUpdateRun.h"
#include "update/TableArchiveExtractor.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tidemark::update {
namespace {

using namespace std::string_literals;
using ::testing::EndsWith;
using ::testing::StartsWith;
using Memo = std::vector<std::string>;

const std::string& tablePassword = test::updateTablePassword;

// The memo of a run that downloads and installs the table, from the first line to the last.
const Memo updatedMemo = {"Wait...",           "Connecting to Veltrami ftp site",
                          "Connected",         "Retrieving file information",
                          "Getting SE3 Table", "Getting SE3 Index",
                          "Getting SE3 Memos", "Decompressing new data",
                          "Disconnecting",     "Done"};

// Writes a real, enciphered script table with one record per engine name.
void writeScriptTable(const std::filesystem::path& folder, const std::vector<std::string>& names) {
    // Each name becomes one record with a fixed country, written with the password the run uses to
    // open tables.
    std::vector<test::TestRecord> records;
    for (const std::string& name : names)
        records.push_back({{"Name", name}, {"Country", std::string("Testland")}});
    test::writeTable(folder, script_table::definition(), records, tablePassword);
}

// The engine names of the script table in `folder`, read through the table engine.
std::vector<std::string> scriptNamesIn(const std::filesystem::path& folder) {
    // The session must hold the table password before the table opens. The names come back in the
    // table's own order.
    db::Session session;
    session.addPassword(tablePassword);
    db::Database database(session);
    database.setDirectory(folder);
    db::Table table(database, script_table::componentName);
    table.setTableName(script_table::tableName);
    table.setIndexName(script_table::indexName);
    table.open();
    std::vector<std::string> names;
    for (table.first(); !table.eof(); table.next())
        names.push_back(table.fieldByName("Name").asString());
    return names;
}

// The run against pyftpdlib in active mode, with real archives of a real script table.
class RemoteUpdatePyftpdlibTest : public ::testing::Test {
protected:
    // The server starts with "Alpha 2" and "Beta 2" while the local table holds "Alpha 1", so only
    // a successful install changes what scriptNamesIn returns.
    RemoteUpdatePyftpdlibTest() {
        std::filesystem::create_directory(root / "scripts");
        publish({"Alpha 2", "Beta 2"});
        writeScriptTable(data.path(), {"Alpha 1"});
    }

    // Puts the three archives of a table with these engines on the server, dated `age` ago.
    void publish(const std::vector<std::string>& names,
                 std::chrono::hours age = std::chrono::hours(48)) {
        // The table is written in a scratch folder and its files are passed on as a map, which
        // publishFiles packs into the three archives.
        publishFiles(test::tableFilesMadeBy([&](const std::filesystem::path& folder) {
                         writeScriptTable(folder, names);
                     }),
                     age);
    }

    void publishFiles(const std::map<std::string, std::string>& files, std::chrono::hours age) {
        test::writeTableArchives(root / "scripts", files);
        // Setting every archive's modification time back by `age` changes the listing line between
        // publications, so the marker comparison sees a new table.
        const auto when = std::filesystem::file_time_type::clock::now() - age;
        for (const char* archive : {"SE3DAT.ZIP", "SE3IDX.ZIP", "SE3BLB.ZIP"})
            std::filesystem::last_write_time(root / "scripts" / archive, when);
    }

    test::TempDir root;
    test::TempDir data;
    test::TempDir exe;
    // The server is declared before the hive, which takes its port, and the window and client
    // before the run that uses them. Members are built in this order.
    test::PyFtpServer server{root.path()};
    test::UpdateHive hive{data.path(), exe.path(), server.port()};
    test::RecordingWindow window;
    FtpClient client;
    RemoteUpdateRun run{window, client, script_table::definition()};
};

// The marker holds the listing line of SE3DAT.ZIP. On the second run that line is unchanged, so
// the run reports "Scripts current", downloads nothing and leaves the marker as it was.
TEST_F(RemoteUpdatePyftpdlibTest, FirstUpdateInstallsATableThatOpensAndTheSecondFindsItCurrent) {
    run.JvXPButton1Click();

    EXPECT_EQ(window.memo(), updatedMemo);
    const std::optional<std::string> marker = hive.networkValue("FTPLastSE3");
    ASSERT_TRUE(marker);
    EXPECT_THAT(*marker, StartsWith("-r"));
    EXPECT_THAT(*marker, EndsWith(" SE3DAT.ZIP"));
    EXPECT_EQ(scriptNamesIn(data.path()), (std::vector<std::string>{"Alpha 2", "Beta 2"}));

    run.JvXPButton1Click();
    EXPECT_EQ(window.memo(),
              (Memo{"Wait...", "Connecting to Veltrami ftp site", "Connected",
                    "Retrieving file information", "Scripts current", "Disconnecting", "Done"}));
    EXPECT_EQ(hive.networkValue("FTPLastSE3"), marker);
}

TEST_F(RemoteUpdatePyftpdlibTest, AChangedListingLineFetchesTheTableAgain) {
    run.JvXPButton1Click();
    const std::optional<std::string> first = hive.networkValue("FTPLastSE3");

    // An age of 400 days gives a modification time different from the first publication's 48
    // hours.
    publish({"Alpha 3", "Beta 3", "Gamma 3"}, std::chrono::hours(24 * 400));
    run.JvXPButton1Click();

    EXPECT_EQ(window.memo(), updatedMemo);
    EXPECT_NE(hive.networkValue("FTPLastSE3"), first);
    EXPECT_EQ(scriptNamesIn(data.path()),
              (std::vector<std::string>{"Alpha 3", "Beta 3", "Gamma 3"}));
}

TEST_F(RemoteUpdatePyftpdlibTest, AnEmptyListingFetchesNothing) {
    // A folder of that name lists as nothing at all.
    std::filesystem::remove(root / "scripts/SE3DAT.ZIP");
    std::filesystem::create_directory(root / "scripts/SE3DAT.ZIP");
    const test::FolderSnapshot before = test::snapshot(data.path());

    run.JvXPButton1Click();

    EXPECT_EQ(window.memo(), (Memo{"Wait...", "Connecting to Veltrami ftp site", "Connected",
                                   "Retrieving file information", "No Files found to download.",
                                   "Disconnecting", "Done"}));
    // Neither the data folder nor the marker changes when nothing is found.
    EXPECT_EQ(test::snapshot(data.path()), before);
    EXPECT_EQ(hive.networkValue("FTPLastSE3"), std::nullopt);
}

TEST_F(RemoteUpdatePyftpdlibTest, AWrongPasswordIsReportedWithTheServersText) {
    // The failure line comes from the server's text, and its trailing CRLF shows as the empty memo
    // line after it. The run button is enabled again afterwards.
    hive.setNetworkValue("FTPTDPassword", "not the password");
    const test::FolderSnapshot before = test::snapshot(data.path());

    run.JvXPButton1Click();

    EXPECT_EQ(window.memo(),
              (Memo{"Wait...", "Connecting to Veltrami ftp site",
                    "Connect FAILED Authentication failed.", "", "FAILED to Disconnect", "Done"}));
    EXPECT_EQ(test::snapshot(data.path()), before);
    EXPECT_TRUE(window.runEnabled());
}

TEST_F(RemoteUpdatePyftpdlibTest, ARefusedDirectoryIsReportedAndTheConnectionClosed) {
    // Here the login succeeds and the directory change fails. The memo then shows nine lines,
    // ending with both the failed disconnect message and the normal disconnect, and the client is
    // left disconnected.
    hive.setNetworkValue("FTPHostPath", "no such folder");

    run.JvXPButton1Click();

    const Memo& memo = window.memo();
    ASSERT_EQ(memo.size(), 9u);
    EXPECT_EQ(Memo(memo.begin(), memo.begin() + 4),
              (Memo{"Wait...", "Connecting to Veltrami ftp site", "Connected",
                    "Retrieving file information"}));
    EXPECT_THAT(memo[4], StartsWith("Connect FAILED "));
    EXPECT_EQ(Memo(memo.begin() + 5, memo.end()),
              (Memo{"", "FAILED to Disconnect", "Disconnecting", "Done"}));
    EXPECT_FALSE(client.connected());
    EXPECT_EQ(scriptNamesIn(data.path()), std::vector<std::string>{"Alpha 1"});
}

// Archives that unpack well but hold a table the program could not use, or a file beyond the size
// limit: nothing replaces the working table, and the marker stays so the next run tries again.
struct RefusedTableCase {
    const char* name;
    // Builds the file map to publish. It is called when the test runs, so each case makes fresh
    // table files.
    std::function<std::map<std::string, std::string>()> files;
    // A substring the single warning must contain.
    std::string reason;
    // Only the tooLarge case lowers this below the normal extraction limit.
    std::uint64_t memberSizeLimit = maxExtractedMemberSize;
};

class RemoteUpdateRefusedTable : public RemoteUpdatePyftpdlibTest,
                                 public ::testing::WithParamInterface<RefusedTableCase> {};

TEST_P(RemoteUpdateRefusedTable, KeepsTheWorkingTableAndTheMarkerAndRecoversOnceTheServerIsFixed) {
    // These files replace the good archives the fixture published.
    publishFiles(GetParam().files(), std::chrono::hours(48));
    run.setMemberSizeLimit(GetParam().memberSizeLimit);

    run.JvXPButton1Click();

    ASSERT_EQ(window.warnings().size(), 1u);
    EXPECT_THAT(window.warnings().front(), ::testing::HasSubstr(GetParam().reason));
    // The run goes as far as decompressing. The final "Decompressing new data" and "Done" are then
    // replaced by a failure line quoting the warning, followed by the usual disconnect and "Done".
    Memo expected(updatedMemo.begin(), updatedMemo.end() - 2);
    expected.push_back("Decompressing FAILED " + window.warnings().front());
    expected.push_back("Disconnecting");
    expected.push_back("Done");
    EXPECT_EQ(window.memo(), expected);
    EXPECT_EQ(hive.networkValue("FTPLastSE3"), std::nullopt);
    EXPECT_EQ(scriptNamesIn(data.path()), std::vector<std::string>{"Alpha 1"});
    // No name starting with a dot may be left in the data folder, so no partly unpacked copy
    // survives the refusal.
    for (const auto& entry : std::filesystem::directory_iterator(data.path()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();

    // With the limit restored and a good table published, the next run installs it, which shows
    // nothing from the refused run blocks recovery.
    run.setMemberSizeLimit(maxExtractedMemberSize);
    publish({"Alpha 3"}, std::chrono::hours(24));
    run.JvXPButton1Click();
    EXPECT_EQ(window.memo(), updatedMemo);
    EXPECT_EQ(scriptNamesIn(data.path()), std::vector<std::string>{"Alpha 3"});
}

// A table that would install correctly on its own. Cases break one part of it.
std::map<std::string, std::string> goodTableFiles() {
    return test::tableFilesMadeBy(
        [](const std::filesystem::path& folder) { writeScriptTable(folder, {"Alpha 2"}); });
}

INSTANTIATE_TEST_SUITE_P(
    Tables, RemoteUpdateRefusedTable,
    ::testing::Values(
        RefusedTableCase{"damaged",
                         [] {
                             // XOR 1 on the middle byte of the index changes a single bit and
                             // leaves the file size as it was.
                             auto files = goodTableFiles();
                             std::string& index = files["SE3.IDX"];
                             index[index.size() / 2] =
                                 static_cast<char>(index[index.size() / 2] ^ 1);
                             return files;
                         },
                         "Table 'SE3' cannot be opened: the file 'SE3.IDX' is damaged"},
        RefusedTableCase{"notATable",
                         [] {
                             auto files = goodTableFiles();
                             // The archive still holds all three files, but the data file is no
                             // longer a table.
                             files["SE3.DAT"] = "records of an old format";
                             return files;
                         },
                         "the file 'SE3.DAT' is damaged"},
        RefusedTableCase{
            "anotherBuild",
            [] {
                return test::tableFilesMadeBy([](const std::filesystem::path& folder) {
                    // Dropping the last field makes the table one field short of the definition
                    // the run checks against.
                    db::TableDef older = script_table::definition();
                    older.fields.pop_back(); // no Notes
                    test::writeTable(folder, older, {{{"Name", "Alpha 2"s}}}, tablePassword);
                });
            },
            "Table 'SE3' does not have the structure this program needs: it has " +
                std::to_string(script_table::definition().fields.size() - 1) + " fields, not " +
                std::to_string(script_table::definition().fields.size())},
        RefusedTableCase{
            "anotherIndexLayout",
            [] {
                // A plain table, as the engine also opens, whose index file keeps
                // its keys elsewhere.
                return test::tableFilesMadeBy([](const std::filesystem::path& folder) {
                    // This table is written without a password. The rename then leaves the index
                    // without a "keys" table, so opening it fails with "no such table".
                    test::writeTable(folder, script_table::definition(), {{{"Name", "Alpha 2"s}}});
                    db::sqlite::Connection::openFile(folder / "SE3.IDX", false)
                        .exec("ALTER TABLE keys RENAME TO index_keys");
                });
            },
            "Table 'SE3' cannot be read: no such table: idx.keys"},
        RefusedTableCase{"anotherPassword",
                         [] {
                             // A valid table enciphered with a password the session does not hold.
                             return test::tableFilesMadeBy([](const std::filesystem::path& folder) {
                                 test::writeTable(folder, script_table::definition(),
                                                  {{{"Name", "Alpha 2"s}}}, "another secret");
                             });
                         },
                         "Table 'SE3' cannot be opened: the password is missing or wrong"},
        RefusedTableCase{"tooLarge", goodTableFiles, "Cannot extract SE3.DAT from ", 1000}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tidemark::update
