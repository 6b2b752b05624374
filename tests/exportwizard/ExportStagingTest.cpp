/*
 * Tests `FillStagingTable` and `ReadStagingTable` against a real staging table in a temporary
 * folder. The fixture writes an empty table definition and names `table_` after it.
 * `FillStagingTable` leaves `table_` open on success, so tests close it before `stagedRows` opens
 * a second Table on the same name and reads the rows back in the Tidemark column layout. The cases
 * cover row order and cell types, the three link kinds, a cell that fails to convert, emptying
 * between fills, and a missing table file.
 */
#include "exportwizard/ExportStaging.h"

#include "engine/results/ResultRow.h"
#include "engine/script/ExportStagingTable.h"
#include "platform/tables/Database.h"
#include "platform/tables/Session.h"
#include "platform/tables/Table.h"
#include "tests/exportwizard/ExportTestSupport.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/TableFixtures.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

namespace tidemark {
namespace {

using exporting::ExportDate;
using exporting::ExportKind;
using exporting::ExportRow;

class ExportStaging : public ::testing::Test {
protected:
    ExportStaging() {
        test::writeTable(dir_.path(), export_staging_table::definition(), {});
        database_.setDirectory(dir_.path());
        table_.setTableName(export_staging_table::tableName);
    }
    // Opens its own Table on the staging name. Callers close `table_` first, or rely on a failed
    // fill having closed it.
    std::vector<ExportRow> stagedRows() {
        db::Table reader(database_, "Reader");
        reader.setTableName(export_staging_table::tableName);
        reader.open();
        return ReadStagingTable(reader, exporting::tidemarkColumns()).rows;
    }

    test::TempDir dir_;
    db::Session session_;
    db::Database database_{session_};
    db::Table table_{database_, "TDTable"};
};

TEST_F(ExportStaging, CopiesEveryResultRowInTheGridsOrder) {
    const ResultsModel grid = test::gridWithRows(
        {{"3/5/2026", 7, 1, "b.test"}, {"12/31/2025", 2, 1, "a.test"}, {"1/2/2026", 30, 3, "c"}});
    // Dates are read month first, so 12/31/2025 below becomes 31 December.
    FillStagingTable(table_, grid, ExportKind::LinksOnly, "M/d/yyyy");
    EXPECT_TRUE(table_.active());
    table_.close();
    const std::vector<ExportRow> rows = stagedRows();
    ASSERT_EQ(rows.size(), 3u);
    // A whole converted row: date, rank, page, the URL as typed, and the engine name and term that
    // `gridWithRows` gives every row.
    const ExportRow first = {
        ExportDate{2026, 3, 5},     std::int64_t{7},      std::int64_t{1}, std::string("b.test"),
        std::string("Demo Engine"), std::string("term 7")};
    EXPECT_EQ(rows[0], first);
    EXPECT_EQ(std::get<std::string>(rows[1][3]), "a.test");
    // Shows the rows keep the grid's order rather than being sorted by date.
    EXPECT_EQ(std::get<ExportDate>(rows[1][0]), (ExportDate{2025, 12, 31}));
    EXPECT_EQ(std::get<std::int64_t>(rows[2][1]), 30);
    EXPECT_EQ(std::get<std::int64_t>(rows[2][2]), 3);
}

TEST_F(ExportStaging, ConvertsTheLinkCellsByTheChosenKind) {
    const ResultsModel grid = test::gridWithRows({{"3/5/2026", 1, 1, "www.x.test"}});
    const struct {
        ExportKind kind;
        std::string url, engine, term;
    } cases[] = {
        {ExportKind::LabelsOnly, "http://www.x.test", "http://demo.test/", "http://se.test/?p=1"},
        {ExportKind::LinksOnly, "www.x.test", "Demo Engine", "term 1"},
        {ExportKind::LinksAndLabels, grid.cell(3, 1),
         "<a href=\"http://demo.test/\">Demo Engine</a>",
         "<a href=\"http://se.test/?p=1\">term 1</a>"},
    };
    // One grid filled three times. Each fill replaces the last, so exactly one row comes back each
    // time. `LabelsOnly` stores addresses, `LinksOnly` the visible texts, and `LinksAndLabels`
    // anchor markup, with the URL cell as the grid holds it.
    for (const auto& c : cases) {
        FillStagingTable(table_, grid, c.kind, "M/d/yyyy");
        table_.close();
        const std::vector<ExportRow> rows = stagedRows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(std::get<std::string>(rows[0][3]), c.url);
        EXPECT_EQ(std::get<std::string>(rows[0][4]), c.engine);
        EXPECT_EQ(std::get<std::string>(rows[0][5]), c.term);
    }
}

TEST_F(ExportStaging, ACellThatDoesNotConvertKeepsTheRowsBeforeAndClosesTheTable) {
    const struct {
        test::GridRow bad;
        std::string message;
    } cases[] = {
        {{"5.3.2026", 2, 1, "u"}, "'5.3.2026' is not a valid date and time"},
        {{"3/5/2026", 2, 1, "u", "2x"}, "'2x' is not a valid integer value"},
        {{"3/5/2026", 2, 1, "u", "", "1.5"}, "'1.5' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        // A good row comes before the bad one, to show what a failure leaves behind.
        const ResultsModel grid = test::gridWithRows({{"3/5/2026", 1, 1, "ok"}, c.bad});
        EXPECT_EQ(test::messageOf(
                      [&] { FillStagingTable(table_, grid, ExportKind::LinksOnly, "M/d/yyyy"); }),
                  c.message);
        // The fill closes the table even when it throws.
        EXPECT_FALSE(table_.active());
        const std::vector<ExportRow> rows = stagedRows();
        // The row staged before the failure stays: the fill does not undo earlier rows.
        ASSERT_EQ(rows.size(), 1u) << c.message;
        EXPECT_EQ(std::get<std::string>(rows[0][3]), "ok");
    }
}

TEST_F(ExportStaging, EmptiesTheRecordsOfTheLastExport) {
    FillStagingTable(table_, test::gridWithRows({{"3/5/2026", 1, 1, "a"}, {"3/5/2026", 2, 1, "b"}}),
                     ExportKind::LinksOnly, "M/d/yyyy");
    table_.close();
    FillStagingTable(table_, test::gridWithRows({{"3/5/2026", 9, 1, "c"}}), ExportKind::LinksOnly,
                     "M/d/yyyy");
    table_.close();
    const std::vector<ExportRow> rows = stagedRows();
    // Only the second fill's single row remains.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<std::string>(rows[0][3]), "c");
}

TEST_F(ExportStaging, AMissingTableFailsWithTheDatabasesError) {
    // Deleting the table's data file makes the fill fail when it opens the table.
    std::filesystem::remove(dir_ / "TDExport.DAT");
    const std::string message = test::messageOf([&] {
        FillStagingTable(table_, test::gridWithRows({{"3/5/2026", 1, 1, "a"}}),
                         ExportKind::LinksOnly, "M/d/yyyy");
    });
    // The database's own error must reach the caller naming the table, and the table must end
    // closed.
    EXPECT_NE(message.find("TDExport"), std::string::npos) << message;
    EXPECT_FALSE(table_.active());
}

} // namespace
} // namespace tidemark
