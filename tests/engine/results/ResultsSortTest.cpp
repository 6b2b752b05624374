/*
 * Tests for sorting result rows. comparisonOf chooses a number, date or text comparison for a
 * column from its cells. SortResults moves whole rows and keeps equal keys in their order, and
 * ResultsSorter turns header clicks, with or without shift, into the list of sort keys. Date cases
 * set the short date format through a DateFormatScope, so a column is read as dates only in the
 * order that format puts day, month and year.
 */
#include "engine/results/ResultsSort.h"

#include "engine/text/ShortDate.h"
#include "tests/engine/results/ResultsFixtures.h"
#include "tests/support/DateFormatScope.h"

#include <gtest/gtest.h>

using namespace tidemark;
using tidemark::testing::columnOf;
using tidemark::testing::DateFormatScope;
using tidemark::testing::resultsWith;

namespace {

// Result rows whose cells in `column` are the given texts and whose Page cells number them, so
// the order the rows end in shows whether they moved whole and stayed stable.
ResultsModel columnRows(int column, const std::vector<std::string>& cells) {
    // Each row tags its position as "#i" in the Page column, column 2. Reading that column after a
    // sort shows which original rows went where. Cases therefore never sort on column 2.
    std::vector<ResultsModel::Row> rows;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // The other cells are fixed, so only the tested column and the tag differ between rows.
        ResultsModel::Row row{"1/1/2026", "1", "", "<a href=\"http://u\">u</a>", "t", "e"};
        row[2] = "#" + std::to_string(i);
        row[static_cast<std::size_t>(column)] = cells[i];
        rows.push_back(row);
    }
    return resultsWith(rows);
}

// Each cell starts with the same "<!--" prefix followed by the name, so a raw byte comparison is
// decided by the name. For example, "Zeta" sorts before "alpha" because uppercase letters come
// before lowercase ones. A cell starting with "<" sorts before "plain".
std::string engineCell(const std::string& name) {
    return "<!--" + name + "--><a href=\"http://" + name + ".test/\">" + name + "</a>";
}

} // namespace

// A column is Number when every non-empty cell is a number, and a column of only empty cells
// counts as Number too. It is Date when every non-empty cell is a date. One cell that fits
// neither, such as "9a", "1." or a date followed by text, makes the whole column Text.
TEST(ResultsSort, ComparisonIsChosenFromTheColumnsCells) {
    struct Case {
        std::vector<std::string> cells;
        CellComparison expected;
    } cases[] = {
        {{"10", "9", "", "-2", "3.5"}, CellComparison::Number},
        {{"12/1/2026", "1/12/2026", ""}, CellComparison::Date},
        {{"12/1/2026", "7"}, CellComparison::Text},
        {{"10", "9a"}, CellComparison::Text},
        {{"1.", "2"}, CellComparison::Text},
        {{"", ""}, CellComparison::Number},
        {{"1-2-2026", "3-4-2026"}, CellComparison::Text},
        {{"2025/10/9", "2025/2/1", ""}, CellComparison::Date},
        {{"2025/10/9", "2025/2/1 noon"}, CellComparison::Text},
    };
    for (const Case& c : cases) {
        const ResultsModel results = columnRows(1, c.cells);
        // The cells are printed on failure because the case has no name.
        EXPECT_EQ(comparisonOf(results, 1), c.expected) << ::testing::PrintToString(c.cells);
    }
}

// Empty cells sort first ascending and last descending. The page tags show that equal keys keep
// their order: the two "9"s stay as #1 then #4. In the two-digit-year case, 50 and 99 sort before
// 01 and 49, so years 50 to 99 count as earlier than 00 to 49. In the "dd/MM" case, 12/01/2026 is
// read as 12 January and sorts before 01/12/2026.
TEST(ResultsSort, SortsByOneColumnWithItsComparisonAndEmptyCellsFirst) {
    struct Case {
        const char* name;
        const char* dateFormat;
        int column;
        bool ascending;
        std::vector<std::string> cells;
        std::vector<std::string> sorted;
        std::vector<std::string> pages; // the rows moved whole, equal keys kept their order
    } cases[] = {
        {"numbers, not text",
         "M/d/yyyy",
         1,
         true,
         {"10", "9", "", "100", "9"},
         {"", "9", "9", "10", "100"},
         {"#2", "#1", "#4", "#0", "#3"}},
        {"numbers descending, empty last",
         "M/d/yyyy",
         1,
         false,
         {"10", "", "9", "100", "9"},
         {"100", "10", "9", "9", ""},
         {"#3", "#0", "#2", "#4", "#1"}},
        {"dates month first",
         "M/d/yyyy",
         0,
         true,
         {"12/1/2026", "1/12/2026", "2/3/2025", "12/1/2026"},
         {"2/3/2025", "1/12/2026", "12/1/2026", "12/1/2026"},
         {"#2", "#1", "#0", "#3"}},
        {"dates day first",
         "dd/MM/yyyy",
         0,
         true,
         {"12/01/2026", "01/12/2026", "02/03/2025"},
         {"02/03/2025", "12/01/2026", "01/12/2026"},
         {"#2", "#0", "#1"}},
        {"two-digit years around the turn of the century",
         "M/d/yy",
         0,
         true,
         {"1/1/01", "1/1/99", "1/1/49", "1/1/50"},
         {"1/1/50", "1/1/99", "1/1/01", "1/1/49"},
         {"#3", "#1", "#0", "#2"}},
        {"raw bytes, case-sensitive, HTML included",
         "M/d/yyyy",
         5,
         true,
         {engineCell("beta"), engineCell("Zeta"), engineCell("alpha"), "", "plain"},
         {"", engineCell("Zeta"), engineCell("alpha"), engineCell("beta"), "plain"},
         {"#3", "#1", "#2", "#0", "#4"}},
        {"bytes above 0x7f order after ASCII",
         "M/d/yyyy",
         4,
         true,
         {"\xc3\xa9t\xc3\xa9", "zoo", "Zoo"},
         {"Zoo", "zoo", "\xc3\xa9t\xc3\xa9"},
         {"#2", "#1", "#0"}},
        {"dates in a format without slashes compare as dates in its order",
         "dd.MM.yyyy",
         0,
         true,
         {"01.02.2026", "02.01.2026", "31.12.2025"},
         {"31.12.2025", "02.01.2026", "01.02.2026"},
         {"#2", "#1", "#0"}},
        {"year first with dashes",
         "yyyy-MM-dd",
         0,
         true,
         {"2026-02-01", "2025-12-31", "2026-01-02"},
         {"2025-12-31", "2026-01-02", "2026-02-01"},
         {"#1", "#2", "#0"}},
        {"year first with slashes, unpadded",
         "yyyy/M/d",
         0,
         true,
         {"2025/10/9", "2025/2/1", "2024/12/31", "2025/2/10"},
         {"2024/12/31", "2025/2/1", "2025/2/10", "2025/10/9"},
         {"#2", "#1", "#3", "#0"}},
        {"blanks after the separator",
         "d.M.yyyy",
         0,
         false,
         {"2. 1. 2026", "1. 2. 2026", "31. 12. 2025"},
         {"1. 2. 2026", "2. 1. 2026", "31. 12. 2025"},
         {"#1", "#0", "#2"}},
        {"text in a dotted format's column stays text",
         "dd.MM.yyyy",
         0,
         true,
         {"02.01.2026", "01.02.2026 noon"},
         {"01.02.2026 noon", "02.01.2026"},
         {"#1", "#0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The format stays in force until the end of this iteration, and both the classification
        // and the sort read it.
        DateFormatScope format(c.dateFormat);
        ResultsModel results = columnRows(c.column, c.cells);
        SortResults(results, {SortKey{c.column, c.ascending}});
        EXPECT_EQ(columnOf(results, c.column), c.sorted);
        EXPECT_EQ(columnOf(results, 2), c.pages);
    }
}

// Rows equal in the first key, column 5 ascending, are ordered by the second key, the rank
// descending. So the "a" rows come first, with rank 2 before rank 1 in each group.
TEST(ResultsSort, LaterKeysOrderRowsEqualInEarlierOnes) {
    ResultsModel results = resultsWith({
        {"1/1/2026", "2", "1", "u", "t", engineCell("b")},
        {"1/1/2026", "1", "1", "u", "t", engineCell("b")},
        {"1/1/2026", "2", "1", "u", "t", engineCell("a")},
        {"1/1/2026", "1", "1", "u", "t", engineCell("a")},
    });
    SortResults(results, {SortKey{5, true}, SortKey{1, false}});
    EXPECT_EQ(columnOf(results, 1), (std::vector<std::string>{"2", "1", "2", "1"}));
    EXPECT_EQ(columnOf(results, 5), (std::vector<std::string>{engineCell("a"), engineCell("a"),
                                                              engineCell("b"), engineCell("b")}));
}

// A plain click on a new column replaces the keys with that column ascending, and a plain click on
// the only key reverses it. Shift appends a column or reverses one already present, keeping its
// position. The URL column and columns outside the grid never become keys.
TEST(ResultsSort, HeaderClicksSetTheKeys) {
    struct Click {
        int column;
        bool shift;
    };
    struct Case {
        const char* name;
        std::vector<Click> clicks;
        std::vector<SortKey> keys;
    } cases[] = {
        {"a click makes the only key, ascending", {{1, false}}, {{1, true}}},
        {"a second click reverses", {{1, false}, {1, false}}, {{1, false}}},
        {"a click elsewhere replaces", {{1, false}, {2, false}}, {{2, true}}},
        {"shift adds a key", {{1, false}, {5, true}}, {{1, true}, {5, true}}},
        {"shift on a key reverses it", {{1, false}, {5, true}, {5, true}}, {{1, true}, {5, false}}},
        {"shift on the first key reverses it",
         {{1, false}, {5, true}, {1, true}},
         {{1, false}, {5, true}}},
        {"a plain click on one of several keys makes it the only one",
         {{1, false}, {5, true}, {5, false}},
         {{5, true}}},
        {"shift with no key yet", {{4, true}}, {{4, true}}},
        {"the URL column never sorts", {{1, false}, {3, false}, {3, true}}, {{1, true}}},
        {"columns outside the grid", {{6, false}, {-1, true}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResultsModel results = resultsWith(
            {{"1/1/2026", "2", "1", "u", "t", "e"}, {"1/1/2026", "1", "1", "u", "t", "e"}});
        // Each case uses a new sorter, so it starts with no keys.
        ResultsSorter sorter;
        for (const Click& click : c.clicks)
            sorter.headerClick(results, click.column, click.shift);
        EXPECT_EQ(sorter.keys(), c.keys);
    }
}

// headerClick returns whether it sorted. With a single result row it does nothing and records no
// key. On the URL column, column 3, it refuses and leaves the rows as they were. A second click on
// column 1 sorts the other way.
TEST(ResultsSort, AHeaderClickSortsOnlyWithTwoResultRowsAndNeverTheUrls) {
    ResultsModel one = resultsWith({{"1/1/2026", "2", "1", "u", "t", "e"}});
    ResultsSorter sorter;
    EXPECT_FALSE(sorter.headerClick(one, 1, false));
    EXPECT_TRUE(sorter.keys().empty());

    ResultsModel two =
        resultsWith({{"1/1/2026", "2", "1", "b", "t", "e"}, {"1/1/2026", "1", "1", "a", "t", "e"}});
    EXPECT_FALSE(sorter.headerClick(two, 3, false));
    EXPECT_EQ(columnOf(two, 3), (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(sorter.headerClick(two, 1, false));
    EXPECT_EQ(columnOf(two, 1), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(sorter.headerClick(two, 1, false));
    EXPECT_EQ(columnOf(two, 1), (std::vector<std::string>{"2", "1"}));
    EXPECT_FALSE(canSortColumn(3));
    EXPECT_TRUE(canSortColumn(4));
}
