/*
 * Tests for Query, which runs SQL over table files in a temporary folder. The fixture writes the
 * SE3 table enciphered with "pw", gives the session that password and points the database at the
 * folder. Each test then sets SQL, binds parameters, opens, and walks the rows with the column
 * helper. The tests check that column names match without regard to case, that bound values are
 * compared as values, that errors carry the component name, that each open reads the files as they
 * stand at that moment, and that a query sees only committed records even while a Table component
 * has the same files open.
 */
#include "platform/tables/Query.h"

#include "platform/Exceptions.h"
#include "platform/tables/Database.h"
#include "platform/tables/Session.h"
#include "platform/tables/Table.h"
#include "tests/support/TableFixtures.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

using namespace tidemark;
using namespace tidemark::db;
using namespace std::string_literals;

namespace {

// The same definition is used by the fixture and by the replacement test, so the files written
// later under the name SE3 have the same shape.
TableDef enginesTable() {
    return {"SE3",
            {{"Name", FieldKind::Text},
             {"Country", FieldKind::Text},
             {"Delay", FieldKind::Integer},
             {"Notes", FieldKind::Memo}},
            {{"SEName", "Name"}}};
}

class QueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Beta alone has a Delay (5) and Alpha alone has Notes. The double quotes in the fourth
        // row check that quoting in stored values neither breaks the SQL nor is stripped from the
        // text.
        test::writeTable(dir.path(), enginesTable(),
                         {{{"Name", "beta"s}, {"Country", "UK"s}, {"Delay", 5LL}},
                          {{"Name", "Alpha"s}, {"Country", "US"s}, {"Notes", "a note"s}},
                          {{"Name", "gamma"s}, {"Country", "UK"s}},
                          {{"Name", "Delta\"x"s}, {"Country", "U\"K"s}}},
                         "pw");
        // The files are sealed with "pw", so the session must hold that password before any open.
        session.addPassword("pw");
        database.setDirectory(dir.path());
    }

    // Walks from the first row to eof and reads each value as text, so NULLs come back as "". The
    // query is left at eof.
    std::vector<std::string> column(Query& query, const char* name) {
        std::vector<std::string> values;
        for (query.first(); !query.eof(); query.next())
            values.push_back(query.fieldByName(name).asString());
        return values;
    }

    test::TempDir dir;
    Session session;
    Database database{session};
    // The name "FennickQuery" is the prefix of this component's error messages.
    Query query{database, "FennickQuery"};
};

TEST_F(QueryTest, OrdersNamesWithoutRegardToCase) {
    // Without NOCASE, byte order would put capitals first: Alpha, Delta"x, beta, gamma.
    query.setSQL("SELECT Name FROM SE3 ORDER BY Name COLLATE NOCASE");
    query.open();
    EXPECT_EQ(column(query, "name"),
              (std::vector<std::string>{"Alpha", "beta", "Delta\"x", "gamma"}));
}

TEST_F(QueryTest, BoundValuesAreComparedNeverSpliced) {
    // Opening again after a new bind reruns the statement with the new value.
    query.setSQL("SELECT Name FROM SE3 WHERE Country = ?1 ORDER BY Name COLLATE NOCASE");
    query.bindText(1, "UK");
    query.open();
    EXPECT_EQ(column(query, "Name"), (std::vector<std::string>{"beta", "gamma"}));

    query.bindText(1, "U\"K");
    query.open();
    EXPECT_EQ(column(query, "Name"), std::vector<std::string>{"Delta\"x"});

    // This text is compared as one whole value and matches no country. If it were spliced into the
    // SQL, the condition would hold for all four rows.
    query.bindText(1, "x' OR '1'='1");
    query.open();
    EXPECT_TRUE(query.eof());
    EXPECT_EQ(query.recordCount(), 0);
    // With no current row, the field still exists and reads as NULL.
    EXPECT_EQ(query.fieldByName("Name").asString(), "") << "no row reads as NULL";
}

TEST_F(QueryTest, DistinctCountriesAndTypedColumns) {
    // The lowercase table and column names resolve to SE3 and Country. Byte order puts U"K first,
    // because '"' (0x22) sorts below 'K'.
    query.setSQL("SELECT DISTINCT country FROM se3 ORDER BY country");
    query.open();
    EXPECT_EQ(column(query, "Country"), (std::vector<std::string>{"U\"K", "UK", "US"}));

    // COUNT(*) OVER () repeats the size of the result on every row. Only beta has Delay 5, so
    // Total is 1 and Notes is NULL.
    query.setSQL("SELECT Name, Delay, Notes, COUNT(*) OVER () AS Total FROM SE3 WHERE Delay = ?");
    query.bindInteger(1, 5);
    query.open();
    ASSERT_FALSE(query.eof());
    EXPECT_EQ(query.fieldByName("Delay").kind(), FieldKind::Integer);
    EXPECT_EQ(query.fieldByName("Delay").asInteger(), 5);
    EXPECT_EQ(query.fieldByName("Notes").asString(), "");
    EXPECT_EQ(query.fieldByName("Total").asInteger(), 1);
}

TEST_F(QueryTest, ErrorsCarryTheComponentName) {
    // The column is unknown, so the statement is rejected at open.
    query.setSQL("SELECT Nope FROM SE3");
    EXPECT_THROW(query.open(), EDatabaseError);
    query.setSQL("SELECT Name FROM Missing");
    try {
        query.open();
        FAIL();
    } catch (const EDatabaseError& error) {
        // The error text is prefixed with the query's component name.
        EXPECT_STREQ(error.what(), "FennickQuery: no such table: Missing");
    }
    // A failed open leaves the query closed, and the next open with valid SQL works.
    EXPECT_FALSE(query.active());
    query.setSQL("SELECT Name FROM SE3");
    query.open();
    // Country is not in the result, so it cannot be read.
    EXPECT_THROW(query.fieldByName("Country"), EDatabaseError);
}

TEST_F(QueryTest, SeesTableFilesReplacedSinceTheLastQuery) {
    query.setSQL("SELECT Name FROM SE3 ORDER BY Name");
    query.open();
    EXPECT_EQ(query.recordCount(), 4);

    test::TempDir update;
    // The replacement files are written with the same definition and password, so they belong
    // together and the session can open them.
    test::writeTable(update.path(), enginesTable(), {{{"Name", "only"s}}}, "pw");
    // All three files are swapped together. Reopening the same query must read the new files, not
    // anything kept from the earlier open.
    for (const char* file : {"SE3.DAT", "SE3.IDX", "SE3.BLB"})
        std::filesystem::rename(update / file, dir / file);
    query.open();
    EXPECT_EQ(column(query, "Name"), std::vector<std::string>{"only"});
}

// A table component of the same session holding the same files: a query reads what was committed
// to them, never the component's uncommitted records.
TEST_F(QueryTest, ReadsTheCommittedTableBesideAnOpenComponentOfIt) {
    Table table(database, "SE3Table");
    table.setTableName("SE3");
    table.open();
    query.setSQL("SELECT Name, Notes FROM SE3 ORDER BY Name COLLATE NOCASE");
    query.open();
    EXPECT_EQ(column(query, "Name"),
              (std::vector<std::string>{"Alpha", "beta", "Delta\"x", "gamma"}));
    EXPECT_EQ(column(query, "Notes"), (std::vector<std::string>{"a note", "", "", ""}));

    // Inside the transaction, the posted record exists only in the table component's uncommitted
    // write.
    table.startTransaction();
    table.append();
    table.fieldByName("Name").setAsString("uncommitted");
    table.post();
    // Another database of the session: its queries load the table afresh.
    Database other(session);
    other.setDirectory(dir.path());
    Query during(other, "OtherQuery");
    during.setSQL("SELECT Name FROM SE3 ORDER BY Name COLLATE NOCASE");
    during.open();
    EXPECT_EQ(column(during, "Name"),
              (std::vector<std::string>{"Alpha", "beta", "Delta\"x", "gamma"}));
    table.rollback();

    // Outside a transaction, a post is committed at once. The next open of the query therefore
    // lists "posted", which sorts last without regard to case.
    table.append();
    table.fieldByName("Name").setAsString("posted");
    table.post();
    query.open();
    EXPECT_EQ(column(query, "Name"),
              (std::vector<std::string>{"Alpha", "beta", "Delta\"x", "gamma", "posted"}));
}

// A missing BLB is reported with the table's own message, which has no "FennickQuery:" prefix and
// gives the full path of the file.
TEST_F(QueryTest, UnreadableTableGivesTheTablesOwnError) {
    std::filesystem::remove(dir / "SE3.BLB");
    query.setSQL("SELECT Name FROM SE3");
    try {
        query.open();
        FAIL();
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(std::string(error.what()), "Table 'SE3' cannot be opened: the file '" +
                                                 (dir / "SE3.BLB").string() + "' is missing");
    }
}

} // namespace
