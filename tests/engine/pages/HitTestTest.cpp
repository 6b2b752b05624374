/*
 * Tests the hit test. CheckChunks walks the state's chunk list and advances RankCounter once per
 * chunk. For each chunk whose link contains the searched address at word boundaries, it appends a
 * row through AppendResultRow. IsExactMatch applies the stricter right-hand boundary to the first
 * occurrence only. A fresh ResultsModel has rows 0 and 1, with row 1 empty; cell takes the column
 * first, and column 0 holds the date that marks a filled row.
 */
#include "engine/pages/HitTest.h"

#include "engine/text/ShortDate.h"
#include "tests/support/DateFormatScope.h"

#include <gtest/gtest.h>

using namespace tidemark;
using tidemark::testing::DateFormatScope;
using namespace std::string_literals;

namespace {

PollState pageState(std::vector<std::string> chunks, int rank = 1, int page = 1) {
    PollState state;
    state.ChunkList = text::LineList(std::move(chunks));
    state.RankCounter = rank;
    state.PageCounter = page;
    state.CurrentPageURL = "http://find.test/?q=abc";
    state.SE3_Record.Name = "Finder";
    state.SE3_Record.HomePage = "http://find.test/";
    return state;
}

// Runs one chunk through CheckChunks and reports a hit when row 1 received a date.
bool hits(const std::string& chunk, const std::string& url, bool anyMatch) {
    PollState state = pageState({chunk});
    ResultsModel results;
    CheckChunks(state, SearchInputs{url, "term", anyMatch}, results);
    return !results.cell(0, 1).empty();
}

} // namespace

// On the left, a letter, digit, '-' or '_' blocks a match, while '=', '/', '.', a high byte or the
// chunk start allow it. On the right, exact mode rejects a letter or '/' followed by a path, but
// accepts '.', '-', '_', '#', "//", '/' plus a quote, or the end. Any-match mode ignores the right
// side. Matching is case-sensitive, and the first occurrence decides, so "xabc abc " fails in both
// modes.
TEST(HitTest, BothBoundaries) {
    struct Case {
        std::string chunk;
        bool exact;
        bool any;
    } cases[] = {
        {"abc/\"", true, true},
        {"abc.de", true, true},
        {"abcd", false, true},
        {"abc/page", false, true},
        {"abc//x", true, true},
        {"abc/", true, true},
        {"abc", true, true},
        {"xabc", false, false},
        {"x-abc", false, false},
        {"x_abc", false, false},
        {"9abc", false, false},
        {"=abc", true, true},
        {"/abc", true, true},
        {".abc?", true, true},
        {"abc-x", true, true},
        {"abc_x", true, true},
        {"abc#x", true, true},
        {"abc\x80", true, true},
        {"\x80"
         "abc",
         true, true},
        {"xabc abc ", false, false},
        {"Abc", false, false},
        {"ab\0abc"s, false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hits(c.chunk, "abc", false), c.exact) << "exact: " << c.chunk;
        EXPECT_EQ(hits(c.chunk, "abc", true), c.any) << "any: " << c.chunk;
    }
    // An empty address never hits, even in any-match mode.
    EXPECT_FALSE(hits("abc", "", true));
    EXPECT_FALSE(hits("abc", "Abc", true));
}

TEST(HitTest, IsExactMatchLooksAtTheFirstOccurrenceOnly) {
    EXPECT_TRUE(IsExactMatch("abc abcd", "abc"));
    EXPECT_FALSE(IsExactMatch("abcd abc", "abc"));
    EXPECT_FALSE(IsExactMatch("no url here", "abc"));
    EXPECT_TRUE(IsExactMatch("x/abc//", "abc"));
}

// Fifteen chunks advance RankCounter from 1 to 16. Chunk 4 links abc.test/x, which fails exact
// mode, so only chunks 11 and 13 write rows. Their ranks are 1+11=12 and 1+13=14, both on page 2.
TEST(CheckChunks, EveryChunkCountsAndEachHitWritesARow) {
    DateFormatScope format("yyyy-MM-dd");
    std::vector<std::string> chunks(15, "*~*~*~*~*~*~*<a href=\"http://other.test/\">");
    chunks[4] = "*~*~*~*~*~*~*<a href=\"http://abc.test/x\">Abc</a>";
    chunks[11] = "*~*~*~*~*~*~*<a href=\"http://abc.test\">Abc</a>";
    chunks[13] = "*~*~*~*~*~*~*<a href=\"http://abc.test/\">again</a>";
    PollState state = pageState(chunks, 1, 2);
    ResultsModel results;
    CheckChunks(state, SearchInputs{"abc.test", "blue whale", false}, results);
    EXPECT_EQ(state.RankCounter, 16);
    ASSERT_EQ(results.rowCount(), 3);
    EXPECT_EQ(results.cell(1, 1), "12");
    EXPECT_EQ(results.cell(2, 1), "2");
    EXPECT_EQ(results.cell(1, 2), "14");
    EXPECT_EQ(results.cell(0, 2), shortDateToday());
}

// With no chunks, the rank is unchanged and the model keeps only its starting rows, with row 1
// left empty.
TEST(CheckChunks, NoChunksNoRows) {
    PollState state = pageState({});
    ResultsModel results;
    CheckChunks(state, SearchInputs{"abc", "t", true}, results);
    EXPECT_EQ(state.RankCounter, 1);
    EXPECT_EQ(results.rowCount(), 2);
    EXPECT_EQ(results.cell(0, 1), "");
}

TEST(AppendResultRow, SixCellsByteForByte) {
    DateFormatScope format("dd.MM.yyyy");
    struct Case {
        std::string url;
        std::string urlCell;
    } cases[] = {
        {"abc", "<a href=\"http://abc\">abc</a>"},
        {"http://abc.test/", "<a href=\"http://abc.test/\">http://abc.test/</a>"},
        {"HTTP://Abc.test", "<a href=\"HTTP://Abc.test\">HTTP://Abc.test</a>"},
        {"www.x.test/?r=http://y", "<a href=\"www.x.test/?r=http://y\">www.x.test/?r=http://y</a>"},
        {"https://abc.test", "<a href=\"http://https://abc.test\">https://abc.test</a>"},
        {"a\"b<c>&", "<a href=\"http://a\"b<c>&\">a\"b<c>&</a>"},
    };
    for (const auto& c : cases) {
        ResultsModel results;
        AppendResultRow(results, ResultRowValues{7, 3, c.url, " blue \"whale\" ",
                                                 "http://find.test/?q=blue&p=3", "Finder <UK>",
                                                 "http://find.test/"});
        EXPECT_EQ(results.cell(0, 1), shortDateToday());
        EXPECT_EQ(results.cell(1, 1), "7");
        EXPECT_EQ(results.cell(2, 1), "3");
        EXPECT_EQ(results.cell(3, 1), c.urlCell) << c.url;
        EXPECT_EQ(results.cell(4, 1),
                  "<!-- blue \"whale\" --><a href=\"http://find.test/?q=blue&p=3\">"
                  " blue \"whale\" </a>");
        EXPECT_EQ(results.cell(5, 1),
                  "<!--Finder <UK>--><a href=\"http://find.test/\">Finder <UK></a>");
    }
}

// Each append calls the update listener once. Whether the last row is empty depends on its date
// cell alone, so the row holding "stale" is overwritten instead of a new one being added.
TEST(AppendResultRow, FillsAnEmptyLastRowElseAddsOne) {
    ResultsModel results;
    int repaints = 0;
    results.setUpdateListener([&] { ++repaints; });
    const ResultRowValues values{1, 1, "abc", "t", "u", "n", "h"};
    AppendResultRow(results, values);
    EXPECT_EQ(results.rowCount(), 2);
    AppendResultRow(results, values);
    EXPECT_EQ(results.rowCount(), 3);
    EXPECT_EQ(repaints, 2);

    results.addRow(); // an empty row left at the end, as after deleting the only result
    AppendResultRow(results, values);
    EXPECT_EQ(results.rowCount(), 4);
    EXPECT_EQ(results.cell(1, 3), "1");

    results.setCell(0, 3, "");
    results.setCell(1, 3, "stale");
    AppendResultRow(results, values);
    EXPECT_EQ(results.rowCount(), 4);
    EXPECT_EQ(results.cell(1, 3), "1");
}
