/*
 * Checks the cell, field-count and field-width rules that record-based writers apply, using three
 * limit sets and the sample table. Each rule runs through messageOf, so a refusal is compared as
 * its full text, built by refusal, and a pass as "(no error)". Row numbers in messages count from
 * one, so row index 1 is reported as "row 2".
 */
#include "export/RecordCells.h"

#include "tests/export/ExportTestSupport.h"
#include "tests/support/ErrorMessage.h"

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tidemark::test {
namespace {

using namespace exporting;

// The first value is the most fields a table may hold, with 0 meaning no limit (so SPSS passes 256
// columns); the other two choose how numbers and dates are checked.
constexpr RecordLimits kDbase{255, RecordNumbers::Digits, RecordDates::Calendar};
constexpr RecordLimits kParadox{255, RecordNumbers::LongInteger, RecordDates::Calendar};
constexpr RecordLimits kSpss{0, RecordNumbers::ExactDouble, RecordDates::Gregorian};

const std::string kPasses = "(no error)";

std::string refusal(const std::string& reason) {
    return "Cannot export to F: " + reason + ". Nothing was written.";
}

// One cell of the sample table replaced; an empty message when the cell passes.
struct CellCase {
    const char* name;
    RecordLimits limits;
    std::size_t row;
    std::size_t column;
    ExportValue value;
    std::string message;
};

void PrintTo(const CellCase& c, std::ostream* out) {
    *out << c.name;
}

class RecordCell : public ::testing::TestWithParam<CellCase> {};

TEST_P(RecordCell, PassesOrFailsInTheFormatsWords) {
    const CellCase& c = GetParam();
    ExportTable table = sampleTable();
    // Only this one cell differs from the sample, so any refusal comes from this value.
    table.rows[c.row][c.column] = c.value;
    const std::string message =
        messageOf([&] { checkedRecordValue(table, c.row, c.column, c.limits, "F"); });
    EXPECT_EQ(message, c.message.empty() ? kPasses : refusal(c.message));
}

// The largest 32-bit integer. A long integer field takes it and its negation, but neither one more
// nor -kLongMax - 1, the lowest 32-bit value, which the case names call the empty mark.
const std::int64_t kLongMax = std::numeric_limits<std::int32_t>::max();
// 2^53 + 1 is the smallest positive integer a double cannot hold exactly; one less passes
// ExactDouble, while Digits sets no range at all.
const std::int64_t kBeyondDouble = 9007199254740993;

// For dates, Calendar refuses 2023-02-29 but takes 0001-01-01, while Gregorian refuses 1582-10-13
// and takes 1582-10-14; these two cases pin the boundary between them.
INSTANTIATE_TEST_SUITE_P(
    Limits, RecordCell,
    ::testing::Values(
        CellCase{"TextWithNul", kDbase, 1, 3, std::string("cut\0short", 9),
                 "the text of \"URL\" in row 2 holds a NUL character the format cannot hold"},
        CellCase{"ValueOfAnotherType", kSpss, 0, 1, std::string("first"),
                 "the value of \"Rank\" in row 1 is not of the column's type"},
        CellCase{"EmptyCell", kParadox, 0, 1, std::monostate{}, ""},
        CellCase{"LargestLongInteger", kParadox, 0, 1, kLongMax, ""},
        CellCase{"LowestLongIntegerAboveTheEmptyMark", kParadox, 0, 1, -kLongMax, ""},
        CellCase{"LongIntegerTooLarge", kParadox, 0, 1, kLongMax + 1,
                 "the number of \"Rank\" in row 1 does not fit a long integer field"},
        CellCase{"LongIntegerEmptyMark", kParadox, 0, 1, -kLongMax - 1,
                 "the number of \"Rank\" in row 1 does not fit a long integer field"},
        CellCase{"DigitsHaveNoRange", kDbase, 0, 1, kBeyondDouble, ""},
        CellCase{"DoubleNotExact", kSpss, 2, 1, kBeyondDouble,
                 "the number of \"Rank\" in row 3 is too large"},
        CellCase{"DoubleExact", kSpss, 2, 1, kBeyondDouble - 1, ""},
        CellCase{"NotACalendarDate", kDbase, 0, 0, ExportDate{2023, 2, 29},
                 "the date of \"Date\" in row 1 is not a valid date"},
        CellCase{"FirstCenturyIsACalendarDate", kParadox, 0, 0, ExportDate{1, 1, 1}, ""},
        CellCase{"BeforeTheGregorianCalendar", kSpss, 0, 0, ExportDate{1582, 10, 13},
                 "the date of \"Date\" in row 1 lies before the first date F holds"},
        CellCase{"EveOfTheGregorianCalendar", kSpss, 0, 0, ExportDate{1582, 10, 14}, ""},
        CellCase{"NotADateFromTheGregorianCalendarOn", kSpss, 0, 0, ExportDate{2023, 2, 29},
                 "the date of \"Date\" in row 1 lies before the first date F holds"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordFields, ATableWithMoreColumnsThanARecordHoldsFails) {
    ExportTable table = sampleTable();
    // Copies of the first column take the table to 256 columns, one more than dBase's 255.
    table.columns.resize(256, table.columns.front());
    EXPECT_EQ(messageOf([&] { checkFieldCount(table, kDbase, "F"); }),
              refusal("a table holds at most 255 fields"));
    EXPECT_EQ(messageOf([&] { checkFieldCount(table, kSpss, "F"); }), kPasses) << "no limit";
    // Shrinking to exactly 255 columns shows that the limit is inclusive.
    table.columns.resize(255);
    EXPECT_EQ(messageOf([&] { checkFieldCount(table, kParadox, "F"); }), kPasses);
}

// Each format measures its texts in its own way and says so in its own words.
TEST(RecordFields, TextsWiderThanAFieldFailInEachFormatsWords) {
    const ExportColumn url = sampleTable().columns[3];
    // The arguments are the width needed, the field's width, the column and, where given, the row
    // index, which is reported one-based. Equal widths pass and one more fails, which pins each
    // limit.
    EXPECT_EQ(messageOf([&] { checkFieldWidth(254, 254, url, 1, "F"); }), kPasses);
    EXPECT_EQ(messageOf([&] { checkFieldWidth(255, 254, url, 1, "F"); }),
              refusal("the value of \"URL\" in row 2 needs 255 characters; a field holds 254"));
    EXPECT_EQ(messageOf([&] { checkAlphaLength(255, 255, url, 1, "F"); }), kPasses);
    EXPECT_EQ(
        messageOf([&] { checkAlphaLength(256, 255, url, 1, "F"); }),
        refusal("the text of \"URL\" in row 2 is longer than the 255 characters a field holds"));
    EXPECT_EQ(messageOf([&] { checkStringWidth(32767, 32767, url, "F"); }), kPasses);
    EXPECT_EQ(messageOf([&] { checkStringWidth(32768, 32767, url, "F"); }),
              refusal("the text of \"URL\" is longer than the 32767 bytes a string holds"));
}

// Cells are checked in the order the table lies in memory, and a table with several cells the
// format cannot hold fails on the first of them in column order.
TEST(RecordFields, EachCellIsCheckedAndTheFirstFailureInColumnOrderIsReported) {
    ExportTable table = sampleTable();
    std::vector<std::pair<std::size_t, std::size_t>> visited;
    // 3 rows × 6 columns give 18 visits; the second visit being (0, 1) shows that columns advance
    // within a row before the row does.
    checkEachCell(table, [&](std::size_t r, std::size_t c) { visited.emplace_back(r, c); });
    ASSERT_EQ(visited.size(), 18u);
    EXPECT_EQ(visited[1], std::make_pair(std::size_t{0}, std::size_t{1})) << "row by row";

    // Three cells are made bad: (0, 5) holds a NUL, (2, 1) holds text under a number column, and
    // (1, 1) holds 2^40, beyond a long integer. Although (0, 5) is visited first, the expected
    // message names (1, 1), the lowest row within the lowest column.
    table.rows[0][5] = std::string("cut\0short", 9);
    table.rows[2][1] = std::string("not a number");
    table.rows[1][1] = std::int64_t{1} << 40;
    EXPECT_EQ(messageOf([&] {
                  checkEachCell(table, [&](std::size_t r, std::size_t c) {
                      checkedRecordValue(table, r, c, kParadox, "F");
                  });
              }),
              refusal("the number of \"Rank\" in row 2 does not fit a long integer field"));
}

} // namespace
} // namespace tidemark::test
