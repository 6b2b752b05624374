/*
 * Checks ConvertLinkCell. It turns a link cell into one of three forms chosen by ExportKind:
 * LabelsOnly gives the link target, LinksOnly the visible text, and LinksAndLabels the whole
 * element. The cells come from result rows built by row, along with hand-written cells.
 */
#include "export/ExportKind.h"

#include "engine/results/ResultRow.h"

#include <gtest/gtest.h>

namespace tidemark::exporting {
namespace {

struct Case {
    const char* name;
    std::string cell;
    LinkColumn column;
    std::string labelsOnly;
    std::string linksOnly;
    std::string linksAndLabels;
};

// Every row gets the same numbers, engine name, engine address and date, so only the URL, the term
// and the page URL differ between cases.
ResultRow row(std::string_view url, std::string_view term, std::string_view pageURL) {
    return MakeResultRow(
        ResultRowValues{3, 1, url, term, pageURL, "Demo Engine", "http://demo.test/"}, "3/5/2026");
}

std::vector<Case> cases() {
    const ResultRow typed =
        row("www.example.test/page", "blue widgets", "http://se.test/search?q=blue+widgets&p=2");
    const ResultRow marker = row("http://example.test/", "say\">hi", "http://se.test/?q=say");
    return {
        {"URL typed without scheme", typed[3], LinkColumn::URL, "http://www.example.test/page",
         "www.example.test/page", typed[3]},
        {"search term", typed[4], LinkColumn::SearchTerm,
         "http://se.test/search?q=blue+widgets&p=2", "blue widgets",
         "<a href=\"http://se.test/search?q=blue+widgets&p=2\">blue widgets</a>"},
        {"search engine", typed[5], LinkColumn::SearchEngine, "http://demo.test/", "Demo Engine",
         "<a href=\"http://demo.test/\">Demo Engine</a>"},
        // The first quote-and-">" lies inside the hidden comment and counts there.
        {"term holding a quote and >", marker[4], LinkColumn::SearchTerm, "http://se.test/?q=say",
         "hi-->", "hi--><a href=\"http://se.test/?q=say\">say\">hi</a>"},
        {"cell without marker characters", "plain text", LinkColumn::SearchTerm, "lain text",
         "lain text", "plain text"},
        {"URL without marker characters", "plain", LinkColumn::URL, "lain", "lain", "plain"},
        {"empty URL cell", "", LinkColumn::URL, "", "", ""},
        {"empty term cell", "", LinkColumn::SearchTerm, "", "", ""},
        {"empty engine cell", "", LinkColumn::SearchEngine, "", "", ""},
    };
}

TEST(ConvertLinkCell, GivesTargetTextOrElementByteForByte) {
    // When a cell has no quote followed by '>', LabelsOnly and LinksOnly both yield the cell minus
    // its first character, and LinksAndLabels returns it unchanged. Empty cells stay empty in
    // every form.
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConvertLinkCell(c.cell, ExportKind::LabelsOnly, c.column), c.labelsOnly);
        EXPECT_EQ(ConvertLinkCell(c.cell, ExportKind::LinksOnly, c.column), c.linksOnly);
        EXPECT_EQ(ConvertLinkCell(c.cell, ExportKind::LinksAndLabels, c.column), c.linksAndLabels);
    }
}

TEST(ConvertLinkCell, LinksOnlyStopsAtTheFirstAngleBracketAfterTheText) {
    // LinksOnly takes the text after the first quote-and-'>' up to the next '<'. LabelsOnly takes
    // what lies between the opening quote and that first quote-and-'>'.
    EXPECT_EQ(ConvertLinkCell("x\">a<b<c", ExportKind::LinksOnly, LinkColumn::URL), "a");
    EXPECT_EQ(ConvertLinkCell("=\"t\">x\">y", ExportKind::LabelsOnly, LinkColumn::URL), "t");
}

} // namespace
} // namespace tidemark::exporting
