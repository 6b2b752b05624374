/*
 * Checks how PageURL turns a script record and poll state into the address of the next page.
 * ExpandScriptValue cases cover the counter, keyword, random-number and random-letter fields and
 * how OffsetField and OffsetValue adjust them. BuildPageURL cases cover the first page built from
 * the A parts, later pages from the B parts, and scraping the next link out of PreviousPage with
 * start, end, reverse and anchor keys before the replacements and word connector clean it up.
 * Random draws are predicted by a twin KeywordRandom with the same seed, whose next() gives the
 * value the tested one consumed.
 */
#include "engine/pages/PageURL.h"

#include <climits>
#include <set>

#include <gtest/gtest.h>

using namespace tidemark;
using namespace std::string_literals;

namespace {

// The search text is always "blue+whale", and the offset applies only to the field whose name
// matches offsetField.
PollState stateWith(int rank, int page, std::string offsetField = "", int offsetValue = 0) {
    PollState state;
    state.RankCounter = rank;
    state.PageCounter = page;
    state.ST_Record = "blue+whale";
    state.SE3_Record.OffsetField = std::move(offsetField);
    state.SE3_Record.OffsetValue = offsetValue;
    return state;
}

} // namespace

// KeyWord yields ST_Record and ignores any offset. RecCountA and RecCountB yield RankCounter, and
// PageNo, PageNo*10 and PageNo*15 yield PageCounter times the factor; the offset is added only
// when OffsetField names the same field. Example: page 3 as "PageNo*15" gives 45, and 50 with
// offset 5. INT_MAX plus page 2 printing 2147483649 shows the sum is formed wider than int. Names
// match exactly and case-sensitively, so anything else, spaces included, expands to empty.
TEST(ExpandScriptValue, CounterKeywordsWithAndWithoutTheirOffset) {
    struct Case {
        std::string field;
        std::string offsetField;
        int offsetValue;
        int rank;
        int page;
        std::string expected;
    } cases[] = {
        {"KeyWord", "", 0, 1, 0, "blue+whale"},
        {"KeyWord", "KeyWord", 5, 1, 0, "blue+whale"},
        {"RecCountA", "", 0, 11, 1, "11"},
        {"RecCountA", "RecCountA", -1, 11, 1, "10"},
        {"RecCountA", "RecCountB", 100, 11, 1, "11"},
        {"RecCountB", "RecCountB", 100, 11, 1, "111"},
        {"RecCountB", "RecCountA", 100, 11, 1, "11"},
        {"PageNo", "", 0, 1, 0, "0"},
        {"PageNo", "PageNo", -1, 1, 0, "-1"},
        {"PageNo*10", "PageNo", -1, 1, 0, "0"},
        {"PageNo*10", "", 0, 21, 2, "20"},
        {"PageNo*10", "PageNo*10", 1, 21, 2, "21"},
        {"PageNo*15", "", 0, 31, 3, "45"},
        {"PageNo*15", "PageNo*15", 5, 31, 3, "50"},
        {"PageNo", "PageNo", INT_MAX, 1, 2, "2147483649"},
        {"", "", 0, 1, 0, ""},
        {"keyword", "", 0, 1, 0, ""},
        {"KeyWord ", "", 0, 1, 0, ""},
        {" PageNo", "", 0, 1, 0, ""},
        {"PageNo * 10", "", 0, 1, 0, ""},
        {"http://example.com/", "", 0, 1, 0, ""},
    };
    // One generator serves every case, since none of these fields draws from it.
    KeywordRandom random(1);
    for (const auto& c : cases) {
        const PollState state = stateWith(c.rank, c.page, c.offsetField, c.offsetValue);
        EXPECT_EQ(ExpandScriptValue(c.field, state, random), c.expected)
            << '"' << c.field << "\" offset " << c.offsetField << '=' << c.offsetValue;
    }
}

// The range is |OffsetValue| when OffsetField is RandN, so 7 and -7 both bound at 7; otherwise it
// is 10. In 400 draws every value below the bound turns up.
TEST(ExpandScriptValue, RandomNumbersStayInTheirRange) {
    struct Case {
        std::string offsetField;
        int offsetValue;
        unsigned bound;
    } cases[] = {{"", 0, 10}, {"RandN", 7, 7}, {"RandN", -7, 7}, {"PageNo", 3, 10}};
    for (const auto& c : cases) {
        KeywordRandom random(42);
        const PollState state = stateWith(1, 0, c.offsetField, c.offsetValue);
        std::set<std::string> seen;
        for (int i = 0; i < 400; ++i) {
            const std::string value = ExpandScriptValue("RandN", state, random);
            ASSERT_LT(std::stoul(value), c.bound) << value;
            seen.insert(value);
        }
        EXPECT_EQ(seen.size(), c.bound) << "every value from 0 to m - 1 turns up";
    }
}

// The twin's first draw still matches, which proves a zero range returns "0" without advancing the
// generator.
TEST(ExpandScriptValue, ZeroRangeGivesZeroWithoutDrawing) {
    KeywordRandom random(7);
    KeywordRandom twin(7);
    const PollState state = stateWith(1, 0, "RandN", 0);
    EXPECT_EQ(ExpandScriptValue("RandN", state, random), "0");
    EXPECT_EQ(random.next(), twin.next());
}

// RandAL gives lower-case and RandAU upper-case letters. The length is 1 unless OffsetField names
// the same field, in which case it is OffsetValue, and a zero or negative value gives an empty
// string.
TEST(ExpandScriptValue, RandomLetters) {
    struct Case {
        std::string field;
        std::string offsetField;
        int offsetValue;
        std::size_t length;
        char first;
    } cases[] = {
        {"RandAL", "", 0, 1, 'a'},         {"RandAU", "", 0, 1, 'A'},
        {"RandAL", "RandAL", 0, 0, 'a'},   {"RandAL", "RandAL", -3, 0, 'a'},
        {"RandAU", "RandAU", 8, 8, 'A'},   {"RandAU", "RandAL", 8, 1, 'A'},
        {"RandAL", "RandAL", 12, 12, 'a'},
    };
    KeywordRandom random(3);
    for (const auto& c : cases) {
        const PollState state = stateWith(1, 0, c.offsetField, c.offsetValue);
        const std::string letters = ExpandScriptValue(c.field, state, random);
        ASSERT_EQ(letters.size(), c.length) << c.field << ' ' << c.offsetValue;
        for (char letter : letters)
            EXPECT_TRUE(letter >= c.first && letter < c.first + 26) << letters;
    }
}

TEST(ExpandScriptValue, AHugeLetterCountIsBounded) {
    KeywordRandom random(3);
    const PollState state = stateWith(1, 0, "RandAL", INT_MAX);
    // The count is capped at 65536 letters, so INT_MAX does not build a huge string.
    EXPECT_EQ(ExpandScriptValue("RandAL", state, random).size(), 65536u);
}

// On page 0 the address is each AString followed by its expanded AValue. "plain text" is not a
// keyword and adds nothing, and RandN consumes one draw, predicted by the twin as next() % 10.
// Method1, a B part and a start key present in PreviousPage do not change a first-page address.
TEST(BuildPageURL, FirstPageFromTheAParts) {
    PollState state = stateWith(1, 0);
    state.SE3_Record.AString = {"http://find.test/search?q=", "&start=", "&lit=", "&n="};
    state.SE3_Record.AValue = {"KeyWord", "RecCountA", "plain text", "RandN"};
    state.SE3_Record.Method1 = true;
    state.SE3_Record.BString[0] = "never";
    state.PreviousPage = "http://next.test/";
    state.SE3_Record.StartKey = "http://";
    KeywordRandom random(5);
    KeywordRandom twin(5);
    EXPECT_EQ(BuildPageURL(state, random), "http://find.test/search?q=blue+whale&start=1&lit=&n=" +
                                               std::to_string(twin.next() % 10));

    // A first page that gave no result is built again from the A parts, whatever its page count.
    state.PageCounter = 2;
    state.SE3_Record.AValue = {"KeyWord", "RecCountA", "", "PageNo"};
    EXPECT_EQ(BuildPageURL(state, random), "http://find.test/search?q=blue+whale&start=1&lit=&n=2");
}

// A default record has no parts, and a non-keyword AValue still adds no text, so the address stays
// empty.
TEST(BuildPageURL, EmptyPartsGiveNoAddress) {
    PollState state = stateWith(1, 0);
    KeywordRandom random(5);
    EXPECT_EQ(BuildPageURL(state, random), "");
    state.SE3_Record.AValue[4] = "no keyword";
    EXPECT_EQ(BuildPageURL(state, random), "");
}

// With Method1 on a later page, the address comes from BString/BValue pairs even though
// PreviousPage holds the start key. Here PageNo gives 1 and RecCountB gives the rank 11.
TEST(BuildPageURL, LaterPagesFromTheBPartsWhenMethod1IsOn) {
    PollState state = stateWith(11, 1);
    state.SE3_Record.Method1 = true;
    state.SE3_Record.AString[0] = "first";
    state.SE3_Record.BString = {"http://find.test/p/", "?q=", "&x=", "", "", "", "", "", "", "/"};
    state.SE3_Record.BValue = {"PageNo", "KeyWord", "", "", "", "", "", "", "", "RecCountB"};
    state.PreviousPage = "<a href=\"http://elsewhere/\">";
    state.SE3_Record.StartKey = "http://";
    KeywordRandom random(5);
    EXPECT_EQ(BuildPageURL(state, random), "http://find.test/p/1?q=blue+whale&x=/11");
}

// Each RandN field makes its own draw, left to right, so the two digits follow the twin's first
// and second draws.
TEST(BuildPageURL, TwoRandomFieldsDrawSeparately) {
    PollState state = stateWith(1, 0);
    state.SE3_Record.AString = {"a", "b"};
    state.SE3_Record.AValue = {"RandN", "RandN"};
    KeywordRandom random(99);
    KeywordRandom twin(99);
    const std::string first = std::to_string(twin.next() % 10);
    const std::string second = std::to_string(twin.next() % 10);
    EXPECT_EQ(BuildPageURL(state, random), "a" + first + "b" + second);
}

TEST(BuildPageURL, TheSameSeedGivesTheSameAddress) {
    PollState state = stateWith(1, 0, "RandAU", 6);
    state.SE3_Record.AString = {"http://r.test/", "/"};
    state.SE3_Record.AValue = {"RandAU", "RandN"};
    KeywordRandom one(2024);
    KeywordRandom two(2024);
    EXPECT_EQ(BuildPageURL(state, one), BuildPageURL(state, two));
}

namespace {

// endKeyAfter is checked because a matching anchor line is written into SE3_Record.EndKey during
// the call.
struct ScrapeCase {
    const char* name;
    std::string page;
    std::string startKey;
    std::string endKey;
    std::string reverseStartKey;
    std::vector<std::string> anchors;
    std::string expected;
    std::string endKeyAfter;
};

} // namespace

// The link runs from StartKey up to, but not including, EndKey, and an absent end key lets it run
// to the page's end. Example: "xxabcde" with "abc" and "b" gives "a", because the end key is
// searched from the start key's position. ReverseStartKey instead searches backwards from the
// start key, or from the first anchor line in list order, which then becomes EndKey. Keys behind a
// NUL are not found.
TEST(BuildPageURL, ScrapingTheNextLink) {
    const std::string results = "\n*~*~*~*~*~*~*<a href=\"http://site.test/\">Site</a>";
    const ScrapeCase cases[] = {
        {"start and end key",
         results + "<a href=\"http://find.test/?p=2\">Next</a>",
         "http://find.test/",
         "\"",
         "",
         {},
         "http://find.test/?p=2",
         "\""},
        {"start key absent", results, "http://find.test/", "\"", "", {}, "", "\""},
        {"empty start key", results, "", "\"", "", {}, "", "\""},
        {"end key inside the start key", "xxabcde", "abc", "b", "", {}, "a", "b"},
        {"link runs to the last character", "go=page2", "go=", "\"", "", {}, "go=page2", "\""},
        {"end key empty cuts nothing", "x go=page2 y", "go=", "", "", {}, "go=page2y", ""},
        {"NUL hides the start key", "a\0go=page2"s, "go=", "", "", {}, "", ""},
        {"reverse key from the start key",
         "<a href=\"/p1\">1</a><a href=\"http://find.test/s?n=10\">Next</a>",
         "Next</a>",
         "\"",
         "http://",
         {},
         "http://find.test/s?n=10",
         "\""},
        {"reverse key missing behind the anchor",
         "Next</a> http://late",
         "Next</a>",
         "\"",
         "http://",
         {},
         "",
         "\""},
        {"first anchor line in list order wins",
         "<a href=\"/p1\">Next</a> <a href=\"/p2\">Weiter</a>",
         "ignored",
         "\"",
         "/p",
         {"Weiter", "Next"},
         "/p2\">",
         "Weiter"},
        {"empty anchor line never occurs",
         "<a href=\"/p1\">Next</a>",
         "",
         "",
         "/p",
         {"", "Next"},
         "/p1\">",
         "Next"},
        {"no anchor line occurs",
         "<a href=\"/p1\">More</a>",
         "More",
         "\"",
         "/p",
         {"Next", "Weiter"},
         "",
         "\""},
        {"reverse key beginning at the anchor",
         "x nextpage",
         "",
         "",
         "nextpage",
         {"next"},
         "",
         "next"},
        {"reverse key overlapping the anchor",
         "x ab=next&c",
         "",
         "",
         "ab=n",
         {"next"},
         "ab=",
         "next"},
        {"NUL hides the anchor", "/p1 \0Next"s, "", "", "/p", {"Next"}, "", ""},
    };
    for (const auto& c : cases) {
        PollState state = stateWith(5, 1);
        state.PreviousPage = c.page;
        state.SE3_Record.StartKey = c.startKey;
        state.SE3_Record.EndKey = c.endKey;
        state.SE3_Record.ReverseStartKey = c.reverseStartKey;
        for (const auto& anchor : c.anchors)
            state.AnchorList.add(anchor);
        KeywordRandom random(1);
        EXPECT_EQ(BuildPageURL(state, random), c.expected) << c.name;
        EXPECT_EQ(state.SE3_Record.EndKey, c.endKeyAfter) << c.name;
    }
}

// The ten ReplaceThis/ReplaceWith pairs run in index order on the scraped link, each seeing the
// text earlier pairs left; an empty ReplaceThis is skipped. "[BLANK]" means a space only in the
// tenth pair. Afterwards every space, including ones put in by replacements, becomes
// WordConnector, so an empty connector removes spaces.
TEST(BuildPageURL, ReplacementsAndWordConnectorCleanTheLink) {
    struct Case {
        const char* name;
        std::string link;
        std::vector<std::pair<int, std::pair<std::string, std::string>>> replacements;
        std::string connector;
        std::string expected;
    } cases[] = {
        {"entities and a relative link",
         "/s?q=a b&amp;p=2",
         {{0, {"&amp;", "&"}}, {1, {"/s", "http://find.test/s"}}},
         "+",
         "http://find.test/s?q=a+b&p=2"},
        {"a later pair sees an earlier pair's text",
         "x&y",
         {{0, {"&", "&&"}}, {5, {"&&", "-"}}},
         "",
         "x-y"},
        {"[BLANK] in the tenth pair stands for a space",
         "a b c",
         {{9, {"[BLANK]", "%20"}}},
         "+",
         "a%20b%20c"},
        {"[BLANK] elsewhere is literal", "a [BLANK] b", {{2, {"[BLANK]", "Z"}}}, "_", "a_Z_b"},
        {"literal tenth pair", "a-b", {{9, {"-", " "}}}, "+", "a+b"},
        {"spaces put in become the connector", "a/b", {{0, {"/", " / "}}}, "%20", "a%20/%20b"},
        {"an empty connector removes spaces", "a b", {}, "", "ab"},
        {"an empty ReplaceThis is skipped", "a b", {{0, {"", "X"}}}, "+", "a+b"},
        {"replacements may remove everything", "abc", {{0, {"abc", ""}}}, "+", ""},
    };
    for (const auto& c : cases) {
        PollState state = stateWith(5, 1);
        // The link's first character is used as StartKey and the quote after it as EndKey, so the
        // scrape returns exactly the link.
        state.PreviousPage = c.link + "\"></a>";
        state.SE3_Record.StartKey = c.link.substr(0, 1);
        state.SE3_Record.EndKey = "\"";
        state.SE3_Record.WordConnector = c.connector;
        for (const auto& [index, pair] : c.replacements) {
            state.SE3_Record.ReplaceThis[static_cast<std::size_t>(index)] = pair.first;
            state.SE3_Record.ReplaceWith[static_cast<std::size_t>(index)] = pair.second;
        }
        KeywordRandom random(1);
        EXPECT_EQ(BuildPageURL(state, random), c.expected) << c.name;
    }
}

// Page 1 with neither Method1 nor a start key gives an empty address, even though PreviousPage
// holds a link.
TEST(BuildPageURL, WithoutMethod1OrKeysTheEngineHasOnePage) {
    PollState state = stateWith(11, 1);
    state.SE3_Record.AString[0] = "http://find.test/";
    state.PreviousPage = "*~*~*~*~*~*~*<a href=\"http://find.test/?p=2\">";
    KeywordRandom random(1);
    EXPECT_EQ(BuildPageURL(state, random), "");
}
