/*
 * Checks the page-splitting steps NormalizePage, TruncatePage, ExpandMarker and
 * SplitPageIntoChunks, mostly through tables whose case names state the rule each expectation
 * fixes. SplitPageIntoChunks is usually reached through the local split helper, which supplies a
 * script record named "Finder" and a recording message host so that no message box is shown. Three
 * randomized tests compare the split against a model. Two check PreviousPage against
 * markedByTheRules, a step-by-step restatement of the marking, and one checks the cleanup pass
 * against six replacements made in order. Every generator has a fixed seed, so a failing input can
 * be reproduced from the printed page, template and ordinal.
 */
#include "engine/pages/PageSteps.h"

#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

using namespace tidemark;
using namespace std::string_literals;

namespace {

// Text the split puts in front of each marked result; chunk expectations and the rule model below
// both assume it equals InsertedSeparator.
const std::string sep = "*~*~*~*~*~*~*";

// Captures each (text, caption) pair instead of displaying it, so a test can count the messages a
// split raised and check their wording.
class RecordingMessages final : public MessageBoxHost {
public:
    void showPlainMessage(const std::string& text, const std::string& caption) override {
        shown.emplace_back(text, caption);
    }
    std::vector<std::pair<std::string, std::string>> shown;
};

// Wraps plain strings as the template LineList that SplitPageIntoChunks takes.
text::LineList templatesOf(std::vector<std::string> lines) {
    return text::LineList(std::move(lines));
}

// The message host lives only for this call, so tests that assert on messages call
// SplitPageIntoChunks directly instead.
PageChunks split(const std::string& page, const std::vector<std::string>& templates, int rank,
                 bool tagFirst = false) {
    SE3Record script;
    script.Name = "Finder";
    script.TagFirst = tagFirst;
    RecordingMessages messages;
    return SplitPageIntoChunks(page, script, templatesOf(templates), rank, messages);
}

} // namespace

// Example from the second case: the 20-character page holds "</html>" at position 9, one before L
// - 10, so the tag is removed and a new one goes 8 characters before the end of the remaining 13,
// after "12345". Only a lower-case tag at position L - 10 or later is left alone, and a search for
// it does not look past a NUL byte.
TEST(NormalizePage, ClosingTagAndNulBytes) {
    struct Case {
        const char* name;
        std::string page;
        std::string expected;
    } cases[] = {
        {"tag at L - 10 stays", "123456789</html>ab\0d"s, "123456789</html>ab\0d"s},
        {"tag one earlier moves", "12345678</html>abcde", "12345</html>678abcde"},
        {"ten characters without tag get none, NULs become spaces", "abc\0efghij"s, "abc efghij"},
        {"sixteen characters get a tag after the eighth", "ABCDEFGHIJKLMNOP",
         "ABCDEFGH</html>IJKLMNOP"},
        {"every lower-case tag goes", "<p>a</html>b</html>0123456789abc",
         "<p>ab01234</html>56789abc"},
        {"an early capital tag stays beside the new one", "ab</HTML>cd\0efghijklmnopqrst"s,
         "ab</HTML>cd\0efghijkl</html>mnopqrst"s},
        {"a tag hidden behind NUL gets a second one and NULs become spaces",
         "abc\0def</html>ghijklmnopqrstuvwxyz"s, "abc def</html>ghijklmnopqr</html>stuvwxyz"},
        {"a page shorter than eight characters gets the tag in front", "</html></html></html>ab",
         "</html>ab"},
        {"mixed case found, lower case removed", "x</Html>y</html>" + std::string(30, 'z'),
         "x</Html>y" + std::string(22, 'z') + "</html>" + std::string(8, 'z')},
    };
    // The case name is streamed into the failure message because all cases share one assertion.
    for (const auto& c : cases)
        EXPECT_EQ(NormalizePage(c.page), c.expected) << c.name;
}

// Each start/end pair deletes from the start key up to, but not including, the end key; "[START]"
// and "[END]" stand for the page's first and last character only when they are the whole value.
// Example: "aBcdEf" with B and E gives "aEf". An absent or empty key, or an end key found before
// the start key, leaves the page unchanged.
TEST(TruncatePage, CutsAndTheirEdges) {
    struct Case {
        const char* name;
        std::string page;
        std::vector<std::pair<std::string, std::string>> pairs;
        std::string expected;
    } cases[] = {
        {"[START] to [END] keeps the last character", "abcdef", {{"[START]", "[END]"}}, "f"},
        {"start key to end key", "aBcdEf", {{"B", "E"}}, "aEf"},
        {"[START] to a key", "abEcd", {{"[START]", "E"}}, "Ecd"},
        {"a key to [END]", "aBcdef", {{"B", "[END]"}}, "af"},
        {"absent start key", "abc", {{"X", "c"}}, "abc"},
        {"absent end key", "abc", {{"a", "X"}}, "abc"},
        {"empty end key", "abc", {{"a", ""}}, "abc"},
        {"empty start key", "abc", {{"", "[END]"}}, "abc"},
        {"end key first in front of the start key", "aEcBdEf", {{"B", "E"}}, "aEcBdEf"},
        {"same key as start and end", "aXbXc", {{"X", "X"}}, "aXbXc"},
        {"keywords only as the whole value", "x[start]y[END]z", {{"[start]", "[END]z"}}, "x[END]z"},
        {"later pairs work on what earlier ones left",
         "aXbYcZd",
         {{"X", "Z"}, {"Y", "d"}, {"a", "d"}},
         "d"},
        {"NUL hides keys behind it", "ab\0cd"s, {{"a", "c"}}, "ab\0cd"s},
    };
    for (const auto& c : cases) {
        SE3Record script;
        for (std::size_t k = 0; k < c.pairs.size(); ++k) {
            // Spread the pairs over the five so that the fifth is exercised too.
            const std::size_t slot = c.pairs.size() == 1 ? 4 : k;
            // TruncStart and TruncEnd are indexed by the same slot, so each pair stays together.
            script.TruncStart[slot] = c.pairs[k].first;
            script.TruncEnd[slot] = c.pairs[k].second;
        }
        EXPECT_EQ(TruncatePage(script, c.page), c.expected) << c.name;
    }
}

// Whatever stands between the two "~*~*" halves becomes the ordinal (11 here) unless it begins
// with lower-case "false", which drops the number entirely. "False", "x" and "falsehood" show the
// check is case-sensitive and uses a prefix. Templates without a complete placeholder give the
// exact, non-obvious results listed rather than the number simply appended.
TEST(ExpandMarker, TemplateForms) {
    struct Case {
        std::string markerTemplate;
        std::string expected;
    } cases[] = {
        {"<li id=r~*~*~*~*>", "<li id=r11>"},
        {"<li~*~*false~*~*>", "<li>"},
        {"<li~*~*False~*~*>", "<li11>"},
        {"<li~*~*x~*~*>", "<li11>"},
        {"", "11"},
        {"abcdefgh", "11gh"},
        {"abcfalsexyz", "sexyz"},
        {"<b~*~*class>", "<b11ss>"},
        {"~*~*~*~*</b>", "11</b>"},
        {"<p~*~*falsehood~*~*>", "<p>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandMarker(c.markerTemplate, 11), c.expected) << c.markerTemplate;
}

// The cleanup removes line breaks and tabs, then decodes only upper-case %2E, %3A and %2F, in that
// order. Because breaks go first, "%2\r\nE" becomes ".", and a decoded character is not decoded
// again, so "%%2F2E" gives "%/2E". Nothing after the first NUL byte is changed.
TEST(SplitPageIntoChunks, CleanUpPasses) {
    struct Case {
        const char* name;
        std::string page;
        std::string expected;
    } cases[] = {
        {"breaks, tabs and three escapes", "a\r\nb\tc%2E%3A%2F%2e%3a%2f%41", "abc.:/%2e%3a%2f%41"},
        {"a removed break can join an escape", "x%2\r\nE%3\tA", "x.:"},
        {"a decoded character starts no escape", "%%2F2E", "%/2E"},
        {"nothing behind NUL is touched", "a\nb%2E\0c\n%2E"s, "ab.\0c\n%2E"s},
        {"an escape cut by NUL stays", "a%2\0E"s, "a%2\0E"s},
        {"long lines around breaks keep their order",
         "0123456789abcdefghij\r\nklmnopqrstuvwxyz0123456789\tABCDEFGHIJKLMNOPQRSTUVWXYZ%2E\n\n",
         "0123456789abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ."},
        {"breaks only", "\r\n\r\n\r\n\r\n\t\t\t\t\r\n\r\n\r\n\r\n\n", ""},
    };
    for (const auto& c : cases) {
        // The template never matches, so no separator is inserted and PreviousPage is exactly the
        // cleaned page.
        const PageChunks chunks = split(c.page, {"never~*~*false~*~*"}, 1);
        EXPECT_EQ(chunks.PreviousPage, c.expected) << c.name;
    }
}

// With an empty template list, every call shows the error naming the script, and the page is kept
// as one chunk. TagFirst still puts a separator in front of it.
TEST(SplitPageIntoChunks, NoTemplatesShowsTheScriptProblemOnEveryPage) {
    SE3Record script;
    script.Name = "Finder UK";
    RecordingMessages messages;
    PageChunks chunks = SplitPageIntoChunks("<p>one</p>", script, {}, 1, messages);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].first,
              "There was a problem with Search Engine script file on Finder UK");
    EXPECT_EQ(messages.shown[0].second, "Error");
    // The first call's page comes back as a single unmarked chunk.
    EXPECT_EQ(chunks.ChunkList.lines(), std::vector<std::string>{"<p>one</p>"});

    script.TagFirst = true;
    chunks = SplitPageIntoChunks("<p>two</p>", script, {}, 1, messages);
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(chunks.ChunkList.lines(), std::vector<std::string>{sep + "<p>two</p>"});
}

// An empty template expands to just the ordinal, so the digits "1" and then "2" become markers.
// The head before the first marker is dropped, and no message is shown.
TEST(SplitPageIntoChunks, OneEmptyTemplateMarksTheBareOrdinalQuietly) {
    SE3Record script;
    RecordingMessages messages;
    const PageChunks chunks =
        SplitPageIntoChunks("head 1 a 2 b", script, text::splitLines("\r\n"), 1, messages);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(chunks.ChunkList.lines(), (std::vector<std::string>{sep + " a ", sep + " b"}));
}

// Marking starts at the marker for `rank` and takes the next ordinal after each find. It stops at
// the first ordinal whose marker is absent, as in the gap case, and because each marker is
// searched across the whole page, a later-numbered one can sit in the head. The head before the
// first separator is dropped unless TagFirst is set; an unnumbered template marks every occurrence
// of the same text.
TEST(SplitPageIntoChunks, MarkingHeadCutAndChunks) {
    struct Case {
        const char* name;
        std::string page;
        std::vector<std::string> templates;
        int rank;
        bool tagFirst;
        std::vector<std::string> chunks;
    } cases[] = {
        {"numbered markers, head dropped",
         "<ol><li r=1>A<li r=2>B</ol>",
         {"<li r=~*~*~*~*>"},
         1,
         false,
         {sep + "A", sep + "B</ol>"}},
        {"the second template wins when only its marker occurs",
         "<ol><li r=1>A<li r=2>B</ol>",
         {"<div n=~*~*~*~*>", "<li r=~*~*~*~*>"},
         1,
         false,
         {sep + "A", sep + "B</ol>"}},
        {"numbering from another rank matches nothing",
         "<li r=1>A<li r=2>B",
         {"<li r=~*~*~*~*>"},
         11,
         false,
         {"<li r=1>A<li r=2>B"}},
        {"later page ranks",
         "<li r=11>K<li r=12>L",
         {"<li r=~*~*~*~*>"},
         11,
         false,
         {sep + "K", sep + "L"}},
        {"marking stops at a gap",
         "<i>1</i>a<i>2</i>b<i>4</i>d",
         {"<i>~*~*~*~*</i>"},
         1,
         false,
         {sep + "a", sep + "b<i>4</i>d"}},
        {"the next marker is taken in the head",
         "<i>2</i>head<i>1</i>a<i>3</i>c",
         {"<i>~*~*~*~*</i>"},
         1,
         false,
         {sep + "head", sep + "a", sep + "c"}},
        {"TagFirst makes the head a chunk",
         "top<li r=1>A<li r=2>B",
         {"<li r=~*~*~*~*>"},
         1,
         true,
         {sep + "top", sep + "A", sep + "B"}},
        {"TagFirst without a marker", "top", {"<li r=~*~*~*~*>"}, 1, true, {sep + "top"}},
        {"no marker and no TagFirst keeps the page whole",
         "whole page",
         {"<b>~*~*false~*~*"},
         1,
         false,
         {"whole page"}},
        {"unnumbered markers mark every occurrence",
         "h<hr>a<hr>b<hr>c",
         {"<hr>~*~*false~*~*"},
         1,
         false,
         {sep + "a", sep + "b", sep + "c"}},
        {"adjacent markers give a bare separator",
         "<i>1</i><i>2</i>b",
         {"<i>~*~*~*~*</i>"},
         1,
         false,
         {sep, sep + "b"}},
        {"the page's own separator text is cut at first",
         "x" + sep + "y<i>1</i>a",
         {"<i>~*~*~*~*</i>"},
         1,
         false,
         {sep + "y", sep + "a"}},
        {"a marker behind NUL is not found",
         "<i>1</i>a\0<i>2</i>b"s,
         {"<i>~*~*~*~*</i>"},
         1,
         false,
         {sep + "a"}},
        {"digits of a longer number match a bare ordinal",
         "x12y2",
         {""},
         1,
         false,
         {sep, sep + "y2"}},
        {"an empty page gives no chunk", "", {"<i>~*~*~*~*</i>"}, 1, false, {}},
    };
    // Each case names its failure, since the loop checks every row with one expectation.
    for (const auto& c : cases) {
        const PageChunks chunks = split(c.page, c.templates, c.rank, c.tagFirst);
        EXPECT_EQ(chunks.ChunkList.lines(), c.chunks) << c.name;
    }
}

// PreviousPage keeps everything from the first separator on, including the text and line breaks
// behind a NUL, while ChunkList stops at the NUL. With no marker found, PreviousPage is the whole
// page.
TEST(SplitPageIntoChunks, PreviousPageKeepsThePageFromItsFirstSeparator) {
    const PageChunks marked =
        split("<a href=\"/p2\">Next</a><li r=1>A\0tail\r\n"s, {"<li r=~*~*~*~*>"}, 1);
    EXPECT_EQ(marked.PreviousPage, sep + "A\0tail\r\n"s);
    EXPECT_EQ(marked.ChunkList.lines(), std::vector<std::string>{sep + "A"});

    const PageChunks unmarked = split("<a href=\"/p2\">Next</a>", {"<li r=~*~*~*~*>"}, 1);
    EXPECT_EQ(unmarked.PreviousPage, "<a href=\"/p2\">Next</a>");
}

// The separator itself is made of stars and tildes, so these markers also occur inside the
// separators being inserted. The expectations fix that marking still ends and that the resulting
// chunks, including the page's own separator text, come out as whole separators.
TEST(SplitPageIntoChunks, MarkersOfStarsAndTildesEndAndKeepSeparatorsWhole) {
    struct Case {
        const char* name;
        std::string page;
        std::string markerTemplate;
        std::vector<std::string> chunks;
    } cases[] = {
        {"two characters", "a*~b*~*~c", "*~*~*false~*~*~", {sep + "b", sep, sep + "c"}},
        {"four characters", "head**~~one**~~two", "**~*~*false~*~*~~", {sep + "one", sep + "two"}},
        {"the page's own separator text",
         "x" + sep + "y",
         "*~*~*false~*~*~",
         {sep, sep, sep, sep, sep, sep + "*y"}},
        {"one character", "a~b~~", "~*~*false~*~*~", {sep + "b", sep, sep}},
    };
    for (const auto& c : cases) {
        const PageChunks chunks = split(c.page, {c.markerTemplate}, 1);
        EXPECT_EQ(chunks.ChunkList.lines(), c.chunks) << c.name;
    }
}

TEST(SplitPageIntoChunks, StarredMarkersWithOtherCharactersFollowThePageAsItChanges) {
    // "*2" appears only once the separator for "*1" stands in front of the "2".
    const PageChunks chunks = split("x*1y*2z", {"*~*~*~*~"}, 1);
    EXPECT_EQ(chunks.ChunkList.lines(), (std::vector<std::string>{sep + "y", sep + "z"}));
    // The separator inserted for "*1" ends in a star that runs into the trailing "2", so the whole
    // input ends as one bare separator.
    const PageChunks joined = split("*12", {"*~*~*~*~"}, 1);
    EXPECT_EQ(joined.ChunkList.lines(), std::vector<std::string>{sep});
}

namespace {

// The marking exactly as the rules state it, step by step on the changing page.
std::string markedByTheRules(std::string page, const std::string& markerTemplate, int ordinal,
                             bool tagFirst) {
    // firstPos is 1-based and returns 0 when the text is absent. If even the first marker is
    // missing, nothing is marked: TagFirst only prefixes a separator, otherwise the page is kept
    // from the 0-based index of any separator already in it, or whole.
    if (text::firstPos(ExpandMarker(markerTemplate, ordinal), page) == 0)
        return tagFirst
                   ? sep + page
                   : page.substr(text::firstPos(sep, page) > 1 ? text::firstPos(sep, page) - 1 : 0);
    // With TagFirst, the head gets its separator at position 1 before any marker is searched, so
    // the head cut below removes nothing.
    if (tagFirst)
        text::insertText(InsertedSeparator, page, 1);
    std::string marker = ExpandMarker(markerTemplate, ordinal);
    // After the insertion the marker is searched again rather than deleted at a computed offset,
    // because a marker holding stars or tildes can now first occur inside the inserted separator.
    while (const std::size_t at = text::firstPos(marker, page)) {
        text::insertText(InsertedSeparator, page, static_cast<long long>(at));
        text::deleteChars(page, static_cast<long long>(text::firstPos(marker, page)),
                          static_cast<long long>(marker.size()));
        // An unnumbered template expands to the same text for every ordinal, so the loop continues
        // while that text still occurs.
        marker = ExpandMarker(markerTemplate, ++ordinal);
    }
    // Drops the head, which is everything before the first separator; a separator at position 1 or
    // none at all leaves the page as it is.
    const std::size_t first = text::firstPos(sep, page);
    if (first > 1)
        text::deleteChars(page, 1, static_cast<long long>(first) - 1);
    return page;
}

// Up to `maxLength` characters of `alphabet`, with a NUL byte now and then.
std::string randomPage(std::mt19937& random, std::string_view alphabet, std::size_t maxLength) {
    std::string page;
    // The length is below maxLength and may be zero, so empty pages are tested too.
    const std::size_t length = random() % maxLength;
    for (std::size_t i = 0; i < length; ++i)
        page += random() % 45 == 0 ? '\0' : alphabet[random() % alphabet.size()];
    return page;
}

} // namespace

TEST(SplitPageIntoChunks, MarksAsTheStepByStepRulesDoOnRandomPages) {
    struct Family {
        const char* name;
        std::vector<std::string> templates;
        std::string_view alphabet;
    } families[] = {
        {"plain markers",
         {"<~*~*~*~*>", "", "~*~*~*~*>", "<a~*~*false~*~*", "1~*~*~*~*", "<~*~*~*~*1",
          "aa~*~*false"},
         "<>a1234567890-"},
        // Markers that hold "*" or "~" next to other characters, on pages full of both, so that
        // they are found running out of the separators inserted before them.
        {"markers with stars and tildes",
         {"*~*~*~*~", "~*x~*~*~*~*", "*~*x~*~*~*~*~*", "~*~*~*~*~", "<*~*~*~*~*>", "**~*~*~*~*~",
          "~~*~*~*~*1*", "*~*~*false~*~*1", "~*~*false~*~*~*~*a", "x~*~*false~*~*~*",
          "~*x~*~*false~*~*", "*~~*~*false~*~*~x"},
         "*~x12-"},
    };
    constexpr int kRounds = 3000;
    for (const Family& family : families) {
        // The generator is reseeded for each family, so each family sees the same sequence of
        // draws independently of the other.
        std::mt19937 random(12345);
        for (int round = 0; round < kRounds; ++round) {
            const std::string page = randomPage(random, family.alphabet, 40);
            const std::string& markerTemplate =
                family.templates[random() % family.templates.size()];
            // Ordinals run from 1 to 12 and TagFirst is set in about one round in four, so
            // numbering often starts past the numbers on the page and matches nothing.
            const int ordinal = 1 + static_cast<int>(random() % 12);
            const bool tagFirst = random() % 4 == 0;
            const PageChunks chunks = split(page, {markerTemplate}, ordinal, tagFirst);
            // ASSERT stops at the first mismatch, and the streamed input is enough to rebuild the
            // failing case.
            ASSERT_EQ(chunks.PreviousPage,
                      markedByTheRules(page, markerTemplate, ordinal, tagFirst))
                << family.name << ": page \"" << page << "\" template \"" << markerTemplate
                << "\" ordinal " << ordinal << (tagFirst ? " TagFirst" : "");
        }
    }
}

// Pages whose results are numbered in another order than the page's: backwards, shuffled, odd
// ones first. Each mark then lands in front of, or between, those made before it.
TEST(SplitPageIntoChunks, MarksResultsNumberedOutOfPageOrderAsTheRulesDo) {
    // A numbered page entry is the prefix, the result number and then the suffix; "n" between the
    // halves is not "false", so each template is numbered.
    struct Shape {
        std::string markerTemplate;
        std::string prefix;
        std::string suffix;
    } shapes[] = {{"<li>~*~*n~*~*. ", "<li>", ". "},
                  {"<li>*~*~*n~*~*. ", "<li>*", ". "},
                  {"~*x~*~*~*~*", "~*x", ""},
                  // Longer than a word of the marked-character bits: stretches span several.
                  {"<" + std::string(70, 'w') + "~*~*n~*~*>", "<" + std::string(70, 'w'), ">"}};
    const std::string_view filler = "ab *~x12<>.";
    std::mt19937 random(2718);
    for (int round = 0; round < 600; ++round) {
        const Shape& shape = shapes[random() % std::size(shapes)];
        // Between 1 and 30 results, numbered 1 to n before being reordered.
        const int results = 1 + static_cast<int>(random() % 30);
        std::vector<int> numbers(static_cast<std::size_t>(results));
        for (int i = 0; i < results; ++i)
            numbers[static_cast<std::size_t>(i)] = i + 1;
        const unsigned order = random() % 3;
        if (order == 0)
            std::reverse(numbers.begin(), numbers.end());
        else if (order == 1)
            std::shuffle(numbers.begin(), numbers.end(), random);
        else
            std::stable_partition(numbers.begin(), numbers.end(), [](int n) { return n % 2; });
        std::string page = randomPage(random, filler, 12);
        for (const int n : numbers)
            page += shape.prefix + std::to_string(n) + shape.suffix + randomPage(random, filler, 8);
        // Starting at ordinal 2 or 3 leaves the lower-numbered entries unmarked on the page.
        const int ordinal = 1 + static_cast<int>(random() % 3);
        const bool tagFirst = random() % 4 == 0;
        ASSERT_EQ(split(page, {shape.markerTemplate}, ordinal, tagFirst).PreviousPage,
                  markedByTheRules(page, shape.markerTemplate, ordinal, tagFirst))
            << "page \"" << page << "\" template \"" << shape.markerTemplate << "\" ordinal "
            << ordinal << (tagFirst ? " TagFirst" : "");
    }
}

// The state form reads PageText, TemplateList, RankCounter and SE3_Record and writes ChunkList and
// PreviousPage. Here PreviousPage comes out as the chunks joined by "\n", RankCounter is left at
// its starting value and PageText is emptied.
TEST(SplitPageIntoChunks, ThePollRunFormUsesTheRunState) {
    PollState state;
    state.PageText = "top<li r=3>C<li r=4>D";
    state.TemplateList = text::splitLines("<li r=~*~*~*~*>");
    state.RankCounter = 3;
    state.SE3_Record.TagFirst = true;
    RecordingMessages messages;
    SplitPageIntoChunks(state, messages);
    EXPECT_EQ(state.ChunkList.lines(),
              (std::vector<std::string>{sep + "top", sep + "C", sep + "D"}));
    EXPECT_EQ(state.PreviousPage, sep + "top\n" + sep + "C\n" + sep + "D");
    EXPECT_EQ(state.RankCounter, 3);
    EXPECT_TRUE(state.PageText.empty());
}

// The model is the six replacements applied one after another over the whole page with
// replaceEvery, so an earlier removal can complete a later escape.
TEST(SplitPageIntoChunks, CleansUpAsTheSixReplacementsDoOnRandomPages) {
    std::mt19937 random(777);
    for (int round = 0; round < 3000; ++round) {
        const std::string page = randomPage(random, "%23AEFae\r\n\t x", 30);
        std::string expected = page;
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"\n", ""},
                                       {"\r", ""},
                                       {"\t", ""},
                                       {"%2E", "."},
                                       {"%3A", ":"},
                                       {"%2F", "/"}})
            expected = text::replaceEvery(expected, from, to);
        // The template never matches, so PreviousPage holds only the cleanup's result.
        const PageChunks chunks = split(page, {"never~*~*false~*~*"}, 1);
        ASSERT_EQ(chunks.PreviousPage, expected) << '"' << page << '"';
    }
}
