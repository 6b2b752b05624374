/*
 * Checks how rows of a results grid become clipboard text. StripHtmlTags turns one cell into plain
 * text, and ClipboardText joins the cells of rows first..last with tabs, either as stored or
 * stripped. Rows are counted from 1. Copying several rows ends each one with CR LF, while a single
 * row gets no line end.
 */
#include "engine/results/ResultsClipboard.h"

#include "engine/results/ResultRow.h"
#include "tests/engine/results/ResultsFixtures.h"

#include <stdexcept>

#include <gtest/gtest.h>

using namespace tidemark;
using tidemark::testing::resultsWith;

namespace {

// Builds a result row through MakeResultRow from a rank and a term, with every other value fixed,
// so the expected clipboard text below can be written out in full.
ResultsModel::Row hit(int rank, std::string_view term) {
    return MakeResultRow(ResultRowValues{rank, 2, "abc.test", term, "http://find.test/?q=x",
                                         "Finder", "http://find.test/"},
                         "12/1/2026");
}

} // namespace

// Tags are removed only from a cell that holds "</". BR and HR in any letter case become CR LF,
// and comments and tags vanish. In "x < y</b>", everything from the stray "<" through the next ">"
// is dropped, leaving "x ". Entities such as "&amp;" stay as written.
TEST(ResultsClipboard, StripsTagsOnlyFromCellsThatCloseOne) {
    struct Case {
        std::string cell;
        std::string plain;
    } cases[] = {
        {"12/1/2026", "12/1/2026"},
        {"<b>bold", "<b>bold"}, // no "</": taken as it is
        {"a<BR>b</i>", "a\r\nb"},
        {"a<br>b<Hr>c<hR>d</p>", "a\r\nb\r\nc\r\nd"},
        {"<br/></a>", ""},
        {"<!--term--><a href=\"http://x/\">term</a>", "term"},
        {"<!--a>b--><a href=\"http://x/\">a>b</a>", "a>b"},
        {"x < y</b>", "x "},
        {"tail <</b>", "tail "},
        {"open <x", "open <x"},
        {"</a> dangling <", " dangling <"},
        {"&amp;</b>", "&amp;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripHtmlTags(c.cell), c.plain) << c.cell;
}

// With tags, each cell is copied as stored: row 1 keeps its anchor markup and comments. Without
// tags, each cell is stripped first. The range 1..2 ends both rows with CR LF, including the last
// one.
TEST(ResultsClipboard, TextOfTheSelectedRowsByteForByte) {
    const ResultsModel results = resultsWith({hit(3, "blue whale"), hit(14, "t")});
    const std::string row1Tags = "12/1/2026\t3\t2\t<a href=\"http://abc.test\">abc.test</a>\t"
                                 "<!--blue whale--><a href=\"http://find.test/?q=x\">blue whale</a>"
                                 "\t<!--Finder--><a href=\"http://find.test/\">Finder</a>";
    const std::string row1Plain = "12/1/2026\t3\t2\tabc.test\tblue whale\tFinder";
    const std::string row2Plain = "12/1/2026\t14\t2\tabc.test\tt\tFinder";
    struct Case {
        int first;
        int last;
        bool tags;
        std::string text;
    } cases[] = {
        {1, 1, true, row1Tags},
        {1, 1, false, row1Plain},
        {1, 2, false, row1Plain + "\r\n" + row2Plain + "\r\n"},
        {2, 2, false, row2Plain},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClipboardText(results, c.first, c.last, c.tags), c.text)
            << c.first << ".." << c.last << (c.tags ? " with tags" : " without");
}

// An empty model still copies row 1 as six empty cells, which is five tabs whether or not tags are
// kept. A first row of 0 or a last row past the grid throws std::out_of_range.
TEST(ResultsClipboard, EmptyGridCopiesFiveTabs) {
    const ResultsModel results;
    EXPECT_EQ(ClipboardText(results, 1, 1, false), "\t\t\t\t\t");
    EXPECT_EQ(ClipboardText(results, 1, 1, true), "\t\t\t\t\t");
    EXPECT_THROW(ClipboardText(results, 0, 1, true), std::out_of_range);
    EXPECT_THROW(ClipboardText(results, 1, 2, true), std::out_of_range);
}
