/*
 * Tests for ResultsModel, a grid whose row 0 is a fixed header and whose result rows start at row
 * 1, with at least one result row kept at all times. Grids are built with resultsWith and read
 * back with columnOf, which skips the header. The tests cover cell bounds, nested beginUpdate and
 * endUpdate pairs, deleting by a right-clicked row, clear, replaceRows and the change events sent
 * to the listener. A change listener and an update listener are attached per test, and the last
 * test runs its steps in order on one grid, so each step starts from the rows the previous one
 * left.
 */
#include "engine/results/ResultsModel.h"

#include "tests/engine/results/ResultsFixtures.h"

#include <functional>
#include <ostream>
#include <stdexcept>

#include <gtest/gtest.h>

using namespace tidemark;
using tidemark::testing::columnOf;
using tidemark::testing::resultsWith;
using Kind = ResultsChange::Kind;

namespace {

// Only the rank in column 1 differs between rows, so columnOf(results, 1) shows which rows remain
// and in what order.
ResultsModel::Row rowRanked(const std::string& rank) {
    return {"12/1/2026", rank, "1", "u", "t", "e"};
}

// Holds the kind and row range of one ResultsChange and compares member-wise, so a whole sequence
// of changes is checked with one EXPECT_EQ.
struct Event {
    Kind kind;
    int first;
    int last;
    bool operator==(const Event&) const = default;
};

// gtest finds this through argument-dependent lookup and uses it in failure messages, printing the
// kind as its underlying integer.
void PrintTo(const Event& event, std::ostream* out) {
    *out << static_cast<int>(event.kind) << " " << event.first << ".." << event.last;
}

} // namespace

// A fresh grid has two rows: the header, whose cells carry HTML markup, and one row of empty
// cells. Columns 0 to 5 exist, so column 6 throws, and row 2 throws because rowCount is 2.
TEST(ResultsModel, StartsWithTheHeaderAndOneEmptyRow) {
    ResultsModel results;
    ASSERT_EQ(results.rowCount(), 2);
    EXPECT_EQ(results.cell(0, 0), "<P ALIGN=\"CENTER\" VALIGN=\"BOTTOM\"><B>Date</B></P>");
    EXPECT_EQ(results.cell(5, 0), "<P ALIGN=\"CENTER\"><B>Search Engine</B></P>");
    for (int column = 0; column < ResultsModel::columnCount; ++column)
        EXPECT_EQ(results.cell(column, 1), "");
    EXPECT_FALSE(results.hasResults());
    EXPECT_THROW(results.cell(6, 1), std::out_of_range);
    EXPECT_THROW(results.cell(0, 2), std::out_of_range);
    EXPECT_THROW(results.setCell(0, -1, "x"), std::out_of_range);
}

// The listener fires only when the outermost endUpdate brings the nesting back to zero. The addRow
// makes row 2 exist, which is why setCell(1, 2) does not throw.
TEST(ResultsModel, NestedUpdatesNotifyOnceAtTheOuterEnd) {
    ResultsModel results;
    int notified = 0;
    results.setUpdateListener([&] { ++notified; });
    results.beginUpdate();
    results.beginUpdate();
    results.addRow();
    results.setCell(1, 2, "5");
    results.endUpdate();
    EXPECT_EQ(notified, 0);
    results.endUpdate();
    EXPECT_EQ(notified, 1);
    // An endUpdate with no open update neither fires the listener again nor throws.
    results.endUpdate(); // unbalanced: ignored
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(results.cell(1, 2), "5");
}

// Row numbers count the header, so ranks 1, 2, 3 sit at rows 1, 2, 3, and deleting row 2 leaves
// ranks 1 and 3. The return value reports whether the grid changed. Deleting the only result row
// leaves a blank row rather than none, and on an already blank grid deleting row 1 still reports
// true.
TEST(ResultsModel, DeleteFollowsTheRightClickedRow) {
    struct Case {
        const char* name;
        std::vector<std::string> ranks; // result rows before
        int row;                        // the right-clicked row
        bool changes;
        std::vector<std::string> after;
    } cases[] = {
        {"middle row goes, rows below move up", {"1", "2", "3"}, 2, true, {"1", "3"}},
        {"last row goes", {"1", "2", "3"}, 3, true, {"1", "2"}},
        {"first row goes", {"1", "2", "3"}, 1, true, {"2", "3"}},
        {"header row is never deleted", {"1", "2", "3"}, 0, false, {"1", "2", "3"}},
        {"below the last row", {"1", "2", "3"}, 4, false, {"1", "2", "3"}},
        {"outside every cell", {"1", "2", "3"}, -1, false, {"1", "2", "3"}},
        {"only result keeps an empty row", {"7"}, 1, true, {""}},
        {"empty grid stays as it is", {}, 1, true, {""}},
        {"empty grid, row 2 does not exist", {}, 2, false, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ResultsModel::Row> rows;
        for (const std::string& rank : c.ranks)
            rows.push_back(rowRanked(rank));
        ResultsModel results = resultsWith(rows);
        EXPECT_EQ(results.deleteResultRow(c.row), c.changes);
        EXPECT_EQ(columnOf(results, 1), c.after);
        // When a single blank row is left, every one of its cells is empty, not just the rank.
        if (c.after == std::vector<std::string>{""}) {
            EXPECT_EQ(results.row(1), ResultsModel::Row{});
        }
    }
}

// After row 3 of three is deleted, rowCount is 3 and the last result row is 2, so a second delete
// of row 3 returns false. Deleting row 1 twice first removes rank 1 and then rank 2, which had
// moved up. That second delete removes the last result, so one blank row remains.
TEST(ResultsModel, ASecondDeleteOfTheSameRowActsOnTheRowThatMovedThere) {
    ResultsModel results = resultsWith({rowRanked("1"), rowRanked("2"), rowRanked("3")});
    EXPECT_TRUE(results.deleteResultRow(3));
    EXPECT_EQ(results.rowCount(), 3);
    EXPECT_FALSE(results.deleteResultRow(3)); // row 3 no longer exists
    EXPECT_TRUE(results.deleteResultRow(1));
    EXPECT_TRUE(results.deleteResultRow(1));
    EXPECT_EQ(results.rowCount(), 2);
    EXPECT_FALSE(results.hasResults());
}

// The header comes back equal to headerRow() and the single result row is all empty.
TEST(ResultsModel, ClearKeepsTheHeaderAndOneEmptyRow) {
    ResultsModel results = resultsWith({rowRanked("1"), rowRanked("2")});
    results.clear();
    ASSERT_EQ(results.rowCount(), 2);
    EXPECT_EQ(results.row(0), ResultsModel::headerRow());
    EXPECT_EQ(results.row(1), ResultsModel::Row{});
    EXPECT_FALSE(results.hasResults());
}

// replaceRows takes the header as its first element. It sends one AboutToReset and one Reset
// instead of per-row events, and repaints once. A list holding only the header would leave no
// result row, so it throws invalid_argument and the three rows stay.
TEST(ResultsModel, ReplacingEveryRowIsOneReset) {
    ResultsModel results = resultsWith({rowRanked("1")});
    std::vector<Kind> kinds;
    results.setChangeListener([&](const ResultsChange& change) { kinds.push_back(change.kind); });
    int repaints = 0;
    results.setUpdateListener([&] { ++repaints; });
    results.replaceRows({ResultsModel::headerRow(), rowRanked("7"), rowRanked("8")});
    EXPECT_EQ(columnOf(results, 1), (std::vector<std::string>{"7", "8"}));
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::AboutToReset, Kind::Reset}));
    EXPECT_EQ(repaints, 1);
    EXPECT_THROW(results.replaceRows({ResultsModel::headerRow()}), std::invalid_argument);
    EXPECT_EQ(results.rowCount(), 3);
}

// setRowCount(0) is raised to 2, the header plus one row. After insertRows(2, 2) puts two rows
// before row 2, the cell at row 4 moves to row 6. removeRows(1, 5) then leaves it at row 1. The
// header cannot be removed or inserted before, removing the only result row throws, a position
// past the end throws, and a reorder that repeats a row number throws invalid_argument.
TEST(ResultsModel, RowCountAndRowEditsKeepHeaderAndOneRow) {
    ResultsModel results;
    results.setRowCount(0);
    EXPECT_EQ(results.rowCount(), 2);
    results.setRowCount(5);
    EXPECT_EQ(results.rowCount(), 5);
    results.setCell(1, 4, "last");
    results.insertRows(2, 2);
    EXPECT_EQ(results.cell(1, 6), "last");
    results.removeRows(1, 5);
    EXPECT_EQ(results.rowCount(), 2);
    EXPECT_EQ(results.cell(1, 1), "last");
    EXPECT_THROW(results.removeRows(0, 1), std::out_of_range);
    EXPECT_THROW(results.removeRows(1, 2), std::out_of_range);
    EXPECT_THROW(results.insertRows(0, 1), std::out_of_range);
    EXPECT_THROW(results.insertRows(3, 1), std::out_of_range);
    EXPECT_THROW(results.reorderResultRows({1, 1}), std::invalid_argument);
}

// The steps share one grid that starts with three result rows. A cell set outside an update is
// reported at once without a repaint. The delete, reorder and clear steps each repaint once
// without an explicit update. By the clear step two result rows remain, so AboutToReset covers
// rows 0 to 2 and Reset covers rows 0 to 1.
TEST(ResultsModel, ReportsEachChangeForTheRowsItTouches) {
    ResultsModel results = resultsWith({rowRanked("1"), rowRanked("2"), rowRanked("3")});
    std::vector<Event> events;
    std::vector<int> order;
    results.setChangeListener([&](const ResultsChange& change) {
        events.push_back({change.kind, change.first, change.last});
        // newOrder is present only on some events, so the list is copied only when it is set.
        if (change.newOrder)
            order = *change.newOrder;
    });
    int repaints = 0;
    results.setUpdateListener([&] { ++repaints; });

    struct Step {
        const char* name;
        std::function<void()> act;
        std::vector<Event> expected;
        int repaints;
    } steps[] = {
        {"a cell outside an update",
         [&] { results.setCell(2, 2, "9"); },
         {{Kind::RowsChanged, 2, 2}},
         0},
        {"an appended row inside one update: the new row only",
         [&] {
             results.beginUpdate();
             // The cells set on the new row 4 within the same update come out as one RowsChanged
             // for row 4, after the insert events.
             results.addRow();
             for (int column = 0; column < ResultsModel::columnCount; ++column)
                 results.setCell(column, 4, "x");
             results.endUpdate();
         },
         {{Kind::RowsAboutToBeInserted, 4, 4},
          {Kind::RowsInserted, 4, 4},
          {Kind::RowsChanged, 4, 4}},
         1},
        {"changes pending before rows move are reported first",
         [&] {
             results.beginUpdate();
             // Edits at rows 1 and 3 are reported together as the range 1 to 3, and they go out
             // before the removal, while those row numbers are still valid.
             results.setCell(0, 1, "a");
             results.setCell(0, 3, "b");
             results.removeRows(2, 1);
             // After row 2 is removed, row 2 is the former row 3, so this edit is reported after
             // the removal events.
             results.setCell(0, 2, "c");
             results.endUpdate();
         },
         {{Kind::RowsChanged, 1, 3},
          {Kind::RowsAboutToBeRemoved, 2, 2},
          {Kind::RowsRemoved, 2, 2},
          {Kind::RowsChanged, 2, 2}},
         1},
        {"delete of a row",
         [&] { results.deleteResultRow(1); },
         {{Kind::RowsAboutToBeRemoved, 1, 1}, {Kind::RowsRemoved, 1, 1}},
         1},
        {"reorder",
         [&] {
             // A permutation of the two remaining result rows, which the listener receives as
             // newOrder.
             results.reorderResultRows({2, 1});
         },
         {{Kind::RowsAboutToBeReordered, 1, 2}, {Kind::RowsReordered, 1, 2}},
         1},
        {"clear", [&] { results.clear(); }, {{Kind::AboutToReset, 0, 2}, {Kind::Reset, 0, 1}}, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Events and repaints are reset before each step, so each expectation covers only that
        // step's own actions.
        events.clear();
        repaints = 0;
        step.act();
        EXPECT_EQ(events, step.expected);
        EXPECT_EQ(repaints, step.repaints);
    }
    // The order captured from the reorder step survives the clear step that follows it.
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
}
