/*
 * Tests the engine's text helpers. firstPos returns a 1-based position, or 0 when there is no
 * match. splitLines splits on CR, LF and CR LF. replaceEvery replaces from left to right without
 * overlap and never rescans inserted text. All of them treat a NUL as the end of the searched
 * text.
 */
#include "engine/Text.h"

#include "platform/Exceptions.h"

#include <gtest/gtest.h>

using namespace tidemark::text;
using namespace std::string_literals;

TEST(TextSearch, EmptyPatternAndNulBoundary) {
    // An empty pattern or empty text finds nothing, and "ab\0c" hides the "c" behind its NUL.
    EXPECT_EQ(firstPos("", "abc"), 0u);
    EXPECT_EQ(firstPos("a", ""), 0u);
    EXPECT_EQ(firstPos("b", "abcb"), 2u);
    EXPECT_EQ(firstPos("c", "ab\0c"s), 0u);
    EXPECT_EQ(firstPos("a", "\0a"s), 0u);
    EXPECT_EQ(firstPos("bc", "ab\0bc"s), 0u);
}

TEST(TextLines, BreakForms) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\n", {"a"}},
        {"", {}},
        {"\0a"s, {}},
        {"a\0b\nc"s, {"a"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"\n", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitLines(c.text).lines(), c.lines) << c.text;
    // at() checks its bounds, and the error message carries the index it was given.
    EXPECT_THROW(splitLines("a").at(1), tidemark::EStringListError);
    try {
        splitLines("a").at(-1);
        FAIL();
    } catch (const tidemark::EStringListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (-1)");
    }
}

TEST(TextReplace, OccurrencesNeverOverlapOrRescan) {
    EXPECT_EQ(replaceEvery("aaaa", "aa", "b"), "bb");
    // "aaa" becomes "ba": the match starts at the first "a" and the remaining one is too short to
    // match.
    EXPECT_EQ(replaceEvery("aaa", "aa", "b"), "ba");
    EXPECT_EQ(replaceEvery("xax", "a", "aa"), "xaax");
    // With both flags off only the first match is replaced; with both on, every match is replaced
    // regardless of case.
    EXPECT_EQ(ReplacePattern("abab", "b", "c", {false, false}), "acab");
    EXPECT_EQ(ReplacePattern("aBab", "b", "c", {true, true}), "acac");
    // Text after the NUL is kept but never searched.
    EXPECT_EQ(replaceEvery("a b\0 c"s, " ", "+"), "a+b\0 c"s);
    EXPECT_EQ(replaceEvery("ab", "abc", "x"), "ab");
    EXPECT_EQ(replaceEvery("abc", "", "x"), "abc");
    EXPECT_EQ(replaceEvery("abcabc", "b", ""), "acac");
    EXPECT_EQ(replaceEvery("ab", "a", std::string(100, 'z')), std::string(100, 'z') + "b");
}
