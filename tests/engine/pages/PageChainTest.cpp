// Whole result pages, as an engine serves them, through every step from the fetched text to the
// result rows and the next page's address.
#include "engine/pages/HitTest.h"
#include "engine/pages/PageSteps.h"
#include "engine/pages/PageURL.h"
#include "engine/text/ShortDate.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

using namespace tidemark;

namespace {

// Fails the test on any message box, so each page must split without complaint.
class NoMessages final : public MessageBoxHost {
public:
    void showPlainMessage(const std::string& text, const std::string&) override {
        ADD_FAILURE() << "unexpected message box: " << text;
    }
};

// Rank and page of a result row.
using Row = std::pair<std::string, std::string>;

class PageChain : public ::testing::Test {
protected:
    // Turns the blanks in the term into the script's WordConnector, so the script must be set
    // before this is called. PageCounter starts at 0 so that the first fetch makes it 1.
    void startEngine(const std::string& term, const std::string& incPlanB,
                     const std::string& startKeyPlanB = "") {
        state.TemplateList = text::splitLines(incPlanB);
        state.AnchorList = text::splitLines(startKeyPlanB);
        state.ST_Record = text::replaceEvery(term, " ", state.SE3_Record.WordConnector);
        state.RankCounter = 1;
        state.PageCounter = 0;
        inputs.term = term;
    }

    // One pass of the page loop with the fixture as the fetched body.
    std::string fetchPage(const std::string& fixture) {
        // The address is built before PageCounter is raised. With Finder, the first page therefore
        // gets start=0 and the second start=10.
        state.CurrentPageURL = BuildPageURL(state, random);
        ++state.PageCounter;
        std::string body = test::readFile(test::dataDir() / "pages" / fixture);
        // Drops the fixture file's leading line breaks before normalizing.
        body.erase(0, body.find_first_not_of("\r\n"));
        state.PageText = NormalizePage(std::move(body));
        SplitPageIntoChunks(state, messages);
        CheckChunks(state, inputs, results);
        return state.CurrentPageURL;
    }

    // Skips row 0 and rows without a date, and returns the rank and page of each hit.
    std::vector<Row> rows() const {
        std::vector<Row> found;
        for (int row = 1; row < results.rowCount(); ++row)
            if (!results.cell(0, row).empty())
                found.push_back({results.cell(1, row), results.cell(2, row)});
        return found;
    }

    PollState state;
    SearchInputs inputs;
    ResultsModel results;
    KeywordRandom random{1};
    NoMessages messages;
};

void setFinderScript(SE3Record& script) {
    script.Name = "Finder";
    script.HomePage = "http://finder.test/";
    script.WordConnector = "+";
    // AString parts alternate with AValue fields: "q=" then KeyWord, "&start=" then PageNo*10,
    // then "&hl=en".
    script.AString = {"http://finder.test/search?q=", "&start=", "&hl=en"};
    script.AValue = {"KeyWord", "PageNo*10"};
    script.StartKey = "/search?q=";
    script.EndKey = "\"";
    script.ReplaceThis[0] = "&amp;";
    script.ReplaceWith[0] = "&";
    script.ReplaceThis[1] = "/search";
    script.ReplaceWith[1] = "http://finder.test/search";
    // TruncStart/TruncEnd mark the advert block to cut out before chunking.
    script.TruncStart[0] = "<div id=\"ads\">";
    script.TruncEnd[0] = "</div><!--ads-->";
}

} // namespace

TEST_F(PageChain, NumberedMarkersAndAScrapedNextLink) {
    setFinderScript(state.SE3_Record);
    startEngine("blue whale", "<div class=\"res\" id=\"r~*~*~*~*\">");
    inputs.url = "whales.test";

    // Page 1 splits into 10 chunks, so RankCounter goes 1 to 11. Page 2 adds 3 more to reach 14,
    // and the next address then has start=20, from PageNo 2 times 10.
    EXPECT_EQ(fetchPage("finder-page1.html"),
              "http://finder.test/search?q=blue+whale&start=0&hl=en");
    EXPECT_EQ(state.ChunkList.count(), 10);
    EXPECT_EQ(state.RankCounter, 11);
    EXPECT_EQ(fetchPage("finder-page2.html"),
              "http://finder.test/search?q=blue+whale&start=10&hl=en");
    EXPECT_EQ(state.RankCounter, 14);
    EXPECT_EQ(BuildPageURL(state, random), "http://finder.test/search?q=blue+whale&start=20&hl=en");

    EXPECT_EQ(rows(), (std::vector<Row>{{"4", "1"}}));
    EXPECT_EQ(results.cell(0, 1), shortDateToday());
    EXPECT_EQ(results.cell(3, 1), "<a href=\"http://whales.test\">whales.test</a>");
    EXPECT_EQ(results.cell(4, 1),
              "<!--blue whale--><a href=\"http://finder.test/search?q=blue+whale&start=0&hl=en\">"
              "blue whale</a>");
    EXPECT_EQ(results.cell(5, 1), "<!--Finder--><a href=\"http://finder.test/\">Finder</a>");
}

// Any-match adds ranks 6 and 9 on page 1 and rank 11, the first chunk of page 2, while the advert
// that was cut out writes no row.
TEST_F(PageChain, AnyMatchAlsoTakesDeeperLinksButNotTheCutAdvert) {
    setFinderScript(state.SE3_Record);
    startEngine("blue whale", "<div class=\"res\" id=\"r~*~*~*~*\">");
    inputs.url = "whales.test";
    inputs.anyMatch = true;
    fetchPage("finder-page1.html");
    fetchPage("finder-page2.html");
    EXPECT_EQ(rows(), (std::vector<Row>{{"4", "1"}, {"6", "1"}, {"9", "1"}, {"11", "2"}}));
}

TEST_F(PageChain, UnnumberedMarkersAndALinkFoundBackwardsFromItsAnchor) {
    SE3Record& script = state.SE3_Record;
    script.Name = "B Search";
    script.HomePage = "http://b.test/";
    script.WordConnector = "+";
    script.AString = {"http://b.test/search?p=", "&b="};
    script.AValue = {"KeyWord", "RecCountA"};
    script.ReverseStartKey = "http://";
    script.ReplaceThis[0] = "&amp;";
    script.ReplaceWith[0] = "&";
    script.ReplaceThis[9] = "[BLANK]";
    script.ReplaceWith[9] = "%20";
    startEngine("blue whale",
                "<div class=\"sr\">~*~*false~*~*\r\n<li><div class=\"res\">~*~*false~*~*\r\n",
                "\" class=\"nxt\">\r\n\" class=\"next\">Next &gt;\r\n");
    inputs.url = "whales.test";

    // The first address puts RecCountA=1 after "&b=". After six chunks RankCounter is 7, and the
    // next address is expected with b=7 and the blank written as %20.
    EXPECT_EQ(fetchPage("b-search-page1.html"), "http://b.test/search?p=blue+whale&b=1");
    EXPECT_EQ(state.ChunkList.count(), 6);
    EXPECT_EQ(state.RankCounter, 7);
    EXPECT_EQ(rows(), (std::vector<Row>{{"3", "1"}, {"6", "1"}}));
    EXPECT_EQ(BuildPageURL(state, random), "http://b.test/search?p=blue%20whale&b=7");
    // EndKey becomes the anchor line that matched, which is the second of the two.
    EXPECT_EQ(script.EndKey, "\" class=\"next\">Next &gt;");
}

// The first address comes from the A parts alone. Later addresses come from the B parts, where
// PageNo is PageCounter plus OffsetValue, so one fetched page gives page=2. Two cut pairs trim the
// page at both ends; the first chunk keeps the "<!--results-->" marker, and the full address in
// inputs.url is shown without an added prefix.
TEST_F(PageChain, HeadChunkCutsAndPagesFromTheBParts) {
    SE3Record& script = state.SE3_Record;
    script.Name = "Dir.test";
    script.HomePage = "http://dir.test/";
    script.WordConnector = "+";
    script.Method1 = true;
    script.TagFirst = true;
    script.AString = {"http://dir.test/cgi-bin/find?q="};
    script.AValue = {"KeyWord"};
    script.BString = {"http://dir.test/cgi-bin/find?q=", "&page="};
    script.BValue = {"KeyWord", "PageNo"};
    script.OffsetField = "PageNo";
    script.OffsetValue = 1;
    script.TruncStart[0] = "[START]";
    script.TruncEnd[0] = "<!--results-->";
    script.TruncStart[1] = "<HR>";
    script.TruncEnd[1] = "[END]";
    startEngine("blue whale", "<p class=r>~*~*false~*~*");
    inputs.url = "http://www.whales.test/";

    EXPECT_EQ(fetchPage("dir-page1.html"), "http://dir.test/cgi-bin/find?q=blue+whale");
    ASSERT_EQ(state.ChunkList.count(), 5);
    EXPECT_EQ(state.ChunkList.at(0),
              "*~*~*~*~*~*~*<!--results--><H4>Category: Science &gt; Biology &gt; Marine "
              "Mammals</H4>");
    EXPECT_EQ(state.ChunkList.at(4), "*~*~*~*~*~*~*<A HREF=\"http://www.krill.test/\">Krill and "
                                     "what eats it</A><BR>>");
    EXPECT_EQ(rows(), (std::vector<Row>{{"3", "1"}}));
    EXPECT_EQ(results.cell(3, 1),
              "<a href=\"http://www.whales.test/\">http://www.whales.test/</a>");
    EXPECT_EQ(BuildPageURL(state, random), "http://dir.test/cgi-bin/find?q=blue+whale&page=2");
}
