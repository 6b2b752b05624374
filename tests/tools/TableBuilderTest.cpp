/*
 * Runs tidemark-tablebuilder as a child process and checks its results by opening the tables it
 * writes through the db layer. One test checks an enciphered script table and its copy into an
 * SE3Record, and another a plain staging table. A third shows that each refused input leaves the
 * output folder byte-for-byte unchanged. The last shows that a build killed part way keeps the old
 * table and that the next build clears its leftover staging folder.
 */
#include "engine/script/CopyScriptRecord.h"
#include "engine/script/ScriptTable.h"
#include "platform/Exceptions.h"
#include "platform/tables/Database.h"
#include "platform/tables/Session.h"
#include "platform/tables/Table.h"
#include "tests/support/KilledChild.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/StaleEntries.h"
#include "tests/support/TableFixtures.h"
#include "tests/support/TestPaths.h"

#include <cstdlib>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace tidemark;

namespace {

using Outcome = test::CommandOutcome;
using test::shellQuoted;

// Runs the builder with `arguments`, the password variable set to `password` (unset when empty).
Outcome runBuilder(const std::string& arguments, const std::string& password) {
    // An empty password unsets the variable rather than setting it to an empty string, so the
    // builder sees no password at all.
    const std::string builder = (test::binaryDir() / "tools/tidemark-tablebuilder").string();
    const std::string environment =
        password.empty() ? "env -u TIDEMARK_TABLE_PASSWORD "
                         : "env TIDEMARK_TABLE_PASSWORD=" + shellQuoted(password) + " ";
    return test::runShellCommand(environment + shellQuoted(builder) + " " + arguments + " 2>&1");
}

std::string tableArguments(const char* table, const std::filesystem::path& source,
                           const std::filesystem::path& output) {
    // Paths are shell-quoted, while the table name is passed as it stands.
    return std::string("--table ") + table + " --source " + shellQuoted(source.string()) +
           " --output " + shellQuoted(output.string());
}

// SE3 in `folder` opened through SEName with `password`.
struct OpenedScriptTable {
    // The password has to be in the session before open, since SE3 is enciphered.
    OpenedScriptTable(const std::filesystem::path& folder, const std::string& password) {
        session.addPassword(password);
        database.setDirectory(folder);
        table.setTableName(script_table::tableName);
        table.setIndexName(script_table::indexName);
        table.open();
    }
    db::Session session;
    // Members are declared in dependency order. The database refers to the session and the table
    // to the database, so reordering them would hand each an object not yet built.
    db::Database database{session};
    db::Table table{database, script_table::componentName};
};

class TableBuilderTest : public ::testing::Test {
protected:
    test::TempDir dir;
};

TEST_F(TableBuilderTest, ScriptTableRoundTripsThroughTheEnciphererAndTheCopy) {
    test::writeFile(dir / "se3.json", R"([
      {"Name": "Zeta", "HomePage": "http://zeta.test/", "Method1": true, "APageLength": 10,
       "AString1": "http://zeta.test/?q=", "AValue1": "[SEARCHTERM]", "Delay": 250,
       "IncPlanB": "<li>\r\n\r\n<div>\r\n", "StartKeyPlanB": "Next\u0000hidden",
       "Country": "UK", "Notes": "About Zeta", "BPageLength": null},
      {"Name": "alpha", "TagFirst": false, "Country": "US"}
    ])");
    const Outcome outcome =
        runBuilder(tableArguments("SE3", dir / "se3.json", dir.path()), "build-secret");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    for (const char* file : {"SE3.DAT", "SE3.IDX", "SE3.BLB"}) {
        const std::string bytes = test::readFile(dir / file);
        // Each of the three files starts with the seal, and the plain host name appears in none of
        // them, so all three are enciphered.
        EXPECT_EQ(bytes.rfind("TDMKSEAL", 0), 0u) << file;
        EXPECT_EQ(bytes.find("zeta.test"), std::string::npos) << file;
    }

    OpenedScriptTable opened(dir.path(), "build-secret");
    db::Table& table = opened.table;
    EXPECT_EQ(table.recordCount(), 2);
    // Bytewise, 'Z' (0x5A) sorts before 'a' (0x61), so under SEName "Zeta" comes before "alpha".
    EXPECT_EQ(table.fieldByName("Name").asString(), "Zeta") << "SEName orders bytewise";
    ASSERT_TRUE(table.findKey("Zeta"));
    SE3Record record;
    text::LineList templates, anchors;
    CopyScriptRecord(table, record, templates, anchors);
    EXPECT_EQ(record.HomePage, "http://zeta.test/");
    EXPECT_TRUE(record.Method1);
    EXPECT_EQ(record.APageLength, 10);
    EXPECT_EQ(record.AString[0], "http://zeta.test/?q=");
    EXPECT_EQ(record.AValue[0], "[SEARCHTERM]");
    EXPECT_EQ(record.Delay, 250);
    // The CR LF pairs split IncPlanB into three lines, one of them empty.
    EXPECT_EQ(templates.lines(), (std::vector<std::string>{"<li>", "", "<div>"}));
    // StartKeyPlanB keeps only the text before the NUL.
    EXPECT_EQ(anchors.lines(), std::vector<std::string>{"Next"});
    EXPECT_EQ(table.fieldByName("Notes").asString(), "About Zeta");
    // A JSON null is stored as a NULL field.
    EXPECT_TRUE(table.fieldByName("BPageLength").isNull());
}

TEST_F(TableBuilderTest, StagingTableIsPlainAndTakesExportRows) {
    test::writeFile(dir / "export.json", "[]");
    const Outcome outcome =
        runBuilder(tableArguments("TDExport", dir / "export.json", dir.path()), "");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_EQ(test::readFile(dir / "TDExport.DAT").rfind("SQLite format 3", 0), 0u);

    db::Session session;
    db::Database database(session);
    database.setDirectory(dir.path());
    db::Table table(database, "TDTable");
    table.setTableName("TDExport");
    // emptyTable runs under exclusive access, which is then given up before the table is opened
    // normally.
    table.setExclusive(true);
    table.emptyTable();
    table.setExclusive(false);
    table.open();
    table.append();
    table.fieldByName("xDate").setAsString("2026-12-12");
    table.fieldByName("Rank").setAsInteger(3);
    table.fieldByName("Page").setAsInteger(1);
    table.fieldByName("URL").setAsString("http://a.test/");
    table.fieldByName("SearchTerm").setAsString("term");
    table.fieldByName("SearchEngine").setAsString("Zeta");
    table.post();
    // The table is closed and opened again so the row is read back from disk.
    table.close();
    table.open();
    EXPECT_EQ(table.recordCount(), 1);
    // The date stored from text reads back as a date-time at midnight.
    EXPECT_EQ(db::formatDateTime(table.fieldByName("xDate").asDateTime()),
              "2026-12-12 00:00:00.000");
    EXPECT_EQ(table.fieldByName("Rank").asInteger(), 3);
}

TEST_F(TableBuilderTest, RefusedInputLeavesTheFolderAsItWas) {
    test::writeFile(dir / "good.json", R"([{"Name": "Old"}])");
    // A good table is built first, so every refused build has existing files it might have
    // clobbered.
    ASSERT_EQ(runBuilder(tableArguments("SE3", dir / "good.json", dir.path()), "pw").exitCode, 0);
    const auto before = test::snapshot(dir.path());

    struct Case {
        const char* source;
        const char* password;
        int exitCode;
        const char* message;
    } cases[] = {
        {R"([{"Name": "New", "Delay": "slow"}])", "pw", 1,
         "record 1, field Delay: expected a 32-bit whole number"},
        {R"([{"Name": "A"}, {"Nmae": "typo"}])", "pw", 1,
         "record 2: table SE3 has no field 'Nmae'"},
        {R"([{"Name": "A", "Method1": "yes"}])", "pw", 1, "expected true or false"},
        {R"({"Name": "A"})", "pw", 1, "must hold an array of record objects"},
        {R"([{"Name": )", "pw", 1, "is not valid JSON"},
        {R"([{"Name": "A"}])", "", 2, "SE3 needs a password"},
    };
    for (const Case& c : cases) {
        test::writeFile(dir / "bad.json", c.source);
        const Outcome outcome =
            runBuilder(tableArguments("SE3", dir / "bad.json", dir.path()), c.password);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.source;
        EXPECT_NE(outcome.output.find(c.message), std::string::npos) << outcome.output;
        test::FolderSnapshot after = test::snapshot(dir.path());
        // The bad source file itself is left out of the comparison. Everything else has to match
        // the snapshot taken before.
        std::erase_if(after, [](const auto& file) { return file.first == "bad.json"; });
        EXPECT_EQ(after, before) << c.source;
    }
    // --table without a source or an output is a usage error, exit code 2.
    EXPECT_EQ(runBuilder("--table SE3", "pw").exitCode, 2) << "usage";
}

TEST_F(TableBuilderTest, ABuildKilledPartWayLeavesTheOldTableAndTheNextBuildClearsItsRemains) {
    test::writeFile(dir / "old.json", R"([{"Name": "Old"}])");
    ASSERT_EQ(runBuilder(tableArguments("SE3", dir / "old.json", dir.path()), "pw").exitCode, 0);
    const auto before = test::snapshot(dir.path());
    std::string many = "[";
    // 5000 records make the build long enough for its staging folder to be seen, and the build
    // killed, before it finishes.
    for (int i = 0; i < 5000; ++i)
        many += std::string(i == 0 ? "" : ",") + R"({"Name": "Engine )" + std::to_string(i) +
                R"(", "IncPlanB": "<li>", "Country": "UK"})";
    test::writeFile(dir / "new.json", many + "]");
    // The build is taken to be under way once an entry starting with .tablebuilder- appears in the
    // output folder.
    auto staging = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().filename().string().starts_with(".tablebuilder-"))
                return true;
        return false;
    };

    const std::string builder = (test::binaryDir() / "tools/tidemark-tablebuilder").string();
    const std::string source = (dir / "new.json").string();
    const std::string output = dir.path().string();
    // The builder is run directly rather than through a shell, so the pid that gets killed is the
    // builder's own.
    const pid_t build = test::runInChild([&] {
        ::setenv("TIDEMARK_TABLE_PASSWORD", "pw", 1);
        ::execl(builder.c_str(), builder.c_str(), "--table", "SE3", "--source", source.c_str(),
                "--output", output.c_str(), static_cast<char*>(nullptr));
    });
    // killWhen returns false when the build ended before staging was seen, in which case the test
    // cannot go on.
    ASSERT_TRUE(test::killWhen(build, staging)) << "the build ended before it could be killed";
    EXPECT_TRUE(staging()) << "a killed build cannot clear up";
    test::FolderSnapshot after = test::snapshot(dir.path());
    // Apart from the staging entry and the new source, the folder has to match the old build.
    std::erase_if(after, [](const auto& file) { return file.first == "new.json"; });
    EXPECT_EQ(after, before) << "the old table stays whole";

    // Without aging, the next build could take the staging folder as one still in use and leave
    // it.
    test::ageEntries(dir.path()); // past the grace a temporary in use gets
    const Outcome outcome = runBuilder(tableArguments("SE3", dir / "new.json", dir.path()), "pw");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_FALSE(staging());
    // The rebuilt table holds all 5000 records, so the rebuild replaced the old one-record table.
    EXPECT_EQ(OpenedScriptTable(dir.path(), "pw").table.recordCount(), 5000);
}

} // namespace
