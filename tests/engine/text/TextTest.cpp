/*
 * Pins down the byte-level string routines of tidemark::text. These are 1-based search, line
 * splitting into a LineList, single-pass replacement, and clamped substring, delete and insert. It
 * also covers guarded character access, ASCII-only case changes and decimal text. Many literals
 * use the s suffix to keep an embedded NUL, because the searching and splitting routines stop at
 * the first NUL while the copying ones keep the bytes after it. Out-of-range access must raise
 * ERangeError or EStringListError with fixed messages.
 */
#include "engine/text/Text.h"

#include "platform/Exceptions.h"

#include <climits>

#include <gtest/gtest.h>

using namespace tidemark::text;
using namespace std::string_literals;

// firstPos returns a 1-based position, or 0 when the pattern is not found. An empty pattern or
// empty text gives 0, and nothing from the text's first NUL on is searched.
TEST(TextSearch, EmptyPatternAndNulBoundary) {
    EXPECT_EQ(firstPos("", "abc"), 0u);
    EXPECT_EQ(firstPos("a", ""), 0u);
    EXPECT_EQ(firstPos("b", "abcb"), 2u);
    EXPECT_EQ(firstPos("c", "ab\0c"s), 0u);
    EXPECT_EQ(firstPos("a", "\0a"s), 0u);
    EXPECT_EQ(firstPos("bc", "ab\0bc"s), 0u);
}

// A break is \n, \r or the pair \r\n, while \n\r counts as two breaks. A break at the very end
// opens no line, and the text ends at its first NUL, so "a\0b\nc" gives only "a".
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
    // at takes a 0-based index, so index 1 of a one-line list is past the end. The message repeats
    // the index, negative ones included.
    EXPECT_THROW(splitLines("a").at(1), tidemark::EStringListError);
    try {
        splitLines("a").at(-1);
        FAIL();
    } catch (const tidemark::EStringListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (-1)");
    }
}

// Searching resumes just after each replaced occurrence. So "aaaa" gives "bb", "aaa" leaves a
// trailing "a", and an inserted "aa" is never searched again.
TEST(TextReplace, OccurrencesNeverOverlapOrRescan) {
    EXPECT_EQ(replaceEvery("aaaa", "aa", "b"), "bb");
    EXPECT_EQ(replaceEvery("aaa", "aa", "b"), "ba");
    EXPECT_EQ(replaceEvery("xax", "a", "aa"), "xaax");
    // As the cases show, the first flag replaces every occurrence and the second ignores case.
    EXPECT_EQ(ReplacePattern("abab", "b", "c", {false, false}), "acab");
    EXPECT_EQ(ReplacePattern("aBab", "b", "c", {true, true}), "acac");
    // Searching stops at the NUL, but the bytes after it are copied unchanged.
    EXPECT_EQ(replaceEvery("a b\0 c"s, " ", "+"), "a+b\0 c"s);
    EXPECT_EQ(replaceEvery("ab", "abc", "x"), "ab");
    EXPECT_EQ(replaceEvery("abc", "", "x"), "abc");
    EXPECT_EQ(replaceEvery("abcabc", "b", ""), "acac");
    EXPECT_EQ(replaceEvery("ab", "a", std::string(100, 'z')), std::string(100, 'z') + "b");
}

namespace {

using tidemark::ERangeError;

// Positions count bytes, so the two-byte é in "café" starts at 4. "xyz" is still found at 5 after
// two partial matches, and "ab" in "xxab\0ab" is found at 3, before the NUL.
TEST(TextSearch, FirstOccurrenceByteForByte) {
    struct Case {
        std::string pattern, text;
        std::size_t position;
    } cases[] = {
        {"abc", "abc", 1},   {"c", "abc", 3},         {"abcd", "abc", 0},     {"B", "abc", 0},
        {"aa", "aaaa", 1},   {"ab", "xxab\0ab"s, 3},  {"b\0c"s, "ab\0c"s, 0}, {"\0"s, "a\0"s, 0},
        {"a", "\0"s, 0},     {"é", "caf\xc3\xa9", 4}, {"xyz", "xyxyxyz", 5},  {"bc", "abc\0bc"s, 2},
        {"bc", "ab\0c"s, 0}, {"abc", "ab\0abc"s, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstPos(c.pattern, c.text), c.position) << c.pattern << " in " << c.text;
}

// The position is 1-based and the count is cut at the text's end. A position below 1, a count of 0
// or less, or a start past the end gives an empty result. LLONG extremes must not overflow: {1,
// LLONG_MAX} returns all five bytes.
TEST(TextLengthBased, SubstringClampsToTheText) {
    const std::string t = "ab\0cd"s;
    struct Case {
        long long position, count;
        std::string result;
    } cases[] = {
        {1, 2, "ab"}, {2, 3, "b\0c"s},   {3, 100, "\0cd"s},  {5, 1, "d"},
        {6, 1, ""},   {0, 3, ""},        {-7, 3, ""},        {1, 0, ""},
        {2, -1, ""},  {1, LLONG_MAX, t}, {LLONG_MAX, 1, ""}, {LLONG_MIN, LLONG_MAX, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(substring(t, c.position, c.count), c.result) << c.position << "," << c.count;
    EXPECT_EQ(substring("", 1, 1), "");
}

// Positions outside 1..length and non-positive counts leave the text unchanged. A count running
// past the end removes through the last byte, so {3, 100} leaves "ab".
TEST(TextLengthBased, DeleteRemovesOnlyWithinTheText) {
    struct Case {
        long long position, count;
        std::string result;
    } cases[] = {
        {1, 1, "b\0cd"s},   {2, 2, "acd"},      {3, 100, "ab"},     {5, 1, "ab\0c"s},
        {6, 1, "ab\0cd"s},  {0, 2, "ab\0cd"s},  {-1, 9, "ab\0cd"s}, {2, 0, "ab\0cd"s},
        {2, -3, "ab\0cd"s}, {1, LLONG_MAX, ""},
    };
    for (const auto& c : cases) {
        std::string t = "ab\0cd"s;
        deleteChars(t, c.position, c.count);
        EXPECT_EQ(t, c.result) << c.position << "," << c.count;
    }
}

// A position below 1 inserts at the front and one past the end appends. For example, 99 on the
// three-byte "a\0b" appends, and 2 inserts after "a".
TEST(TextLengthBased, InsertClampsThePosition) {
    struct Case {
        std::string insertion;
        long long position;
        std::string result;
    } cases[] = {
        {"X", 1, "Xa\0b"s},  {"X", 0, "Xa\0b"s}, {"X", LLONG_MIN, "Xa\0b"s},
        {"X", 2, "aX\0b"s},  {"X", 3, "a\0Xb"s}, {"X", 4, "a\0bX"s},
        {"X", 99, "a\0bX"s}, {"", 2, "a\0b"s},   {"\0\0"s, 2, "a\0\0\0b"s},
    };
    for (const auto& c : cases) {
        std::string t = "a\0b"s;
        insertText(c.insertion, t, c.position);
        EXPECT_EQ(t, c.result) << c.position;
    }
    std::string empty;
    insertText("abc", empty, 5);
    EXPECT_EQ(empty, "abc");
}

// Only positions 1 to the length are accepted. Any other, or any position on an empty text, raises
// "Range check error", and a refused write changes nothing.
TEST(TextCharacters, GuardedReadAndWrite) {
    std::string t = "a\0c"s;
    EXPECT_EQ(charAt(t, 1), 'a');
    EXPECT_EQ(charAt(t, 2), '\0');
    EXPECT_EQ(charAt(t, 3), 'c');
    for (long long position : {0LL, -1LL, 4LL, LLONG_MAX, LLONG_MIN}) {
        EXPECT_THROW(charAt(t, position), ERangeError) << position;
        EXPECT_THROW(setCharAt(t, position, 'x'), ERangeError) << position;
    }
    EXPECT_THROW(charAt("", 1), ERangeError);
    EXPECT_EQ(t, "a\0c"s) << "a refused write changes nothing";
    setCharAt(t, 2, 'b');
    setCharAt(t, 3, '\0');
    EXPECT_EQ(t, "ab\0"s);
    try {
        charAt(t, 9);
        FAIL() << "no range error";
    } catch (const ERangeError& error) {
        EXPECT_STREQ(error.what(), "Range check error");
    }
}

// All 256 byte values go through both functions. Only ASCII letters move by 32, and every other
// byte, NUL and UTF-8 bytes included, stays put.
TEST(TextCase, OnlyAsciiLettersChange) {
    std::string every;
    for (int c = 0; c < 256; ++c)
        every += static_cast<char>(c);
    const std::string upper = upperCased(every);
    const std::string lower = lowerCased(every);
    ASSERT_EQ(upper.size(), 256u);
    ASSERT_EQ(lower.size(), 256u);
    for (int c = 0; c < 256; ++c) {
        const bool small = c >= 'a' && c <= 'z';
        const bool capital = c >= 'A' && c <= 'Z';
        EXPECT_EQ(static_cast<unsigned char>(upper[c]), small ? c - 32 : c) << c;
        EXPECT_EQ(static_cast<unsigned char>(lower[c]), capital ? c + 32 : c) << c;
    }
    EXPECT_EQ(upperCased("a\0b"s), "A\0B"s);
    EXPECT_EQ(lowerCased("Caf\xc3\x89"), "caf\xc3\x89") << "UTF-8 letters stay";
}

// INT_MIN is included because its magnitude does not fit in an int.
TEST(TextNumbers, DecimalText) {
    const std::pair<int, const char*> cases[] = {
        {0, "0"},
        {7, "7"},
        {-1, "-1"},
        {100, "100"},
        {INT_MAX, "2147483647"},
        {INT_MIN, "-2147483648"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(decimalText(value), text);
}

// "a\r\n\r\n" gives one empty line, not two, because each pair is one break and the final break
// opens no line.
TEST(TextLines, EveryBreakFormAndTheNulStop) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\r\n", {""}},
        {"\n\r", {"", ""}},
        {"\r\n\n", {"", ""}},
        {"a\r\0\nb"s, {"a"}},
        {"a\r\n\0"s, {"a"}},
        {"\0"s, {}},
        {" a \t", {" a \t"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitLines(c.text).lines(), c.lines) << c.text;
}

// setText replaces the whole list, and after an empty text even index 0 is out of bounds.
TEST(TextLines, LineListReadsAndRefills) {
    LineList list = splitLines("x\ny");
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.at(1), "y");
    list.setText("only");
    EXPECT_EQ(list.lines(), std::vector<std::string>{"only"});
    list.setText("");
    EXPECT_EQ(list.count(), 0);
    try {
        list.at(0);
        FAIL();
    } catch (const tidemark::EStringListError& error) {
        EXPECT_STREQ(error.what(), "List index out of bounds (0)");
    }
}

// The {} flags, as these cases show, replace every occurrence.
TEST(TextReplace, EdgesOfTheSinglePass) {
    struct Case {
        std::string text, pattern, replacement;
        ReplaceFlags flags;
        std::string result;
    } cases[] = {
        // the text is shorter than, equal to, or hidden from the pattern
        {"", "a", "b", {}, ""},
        {"a", "ab", "x", {}, "a"},
        {"ab", "ab", "", {}, ""},
        {"\0ab"s, "ab", "x", {}, "\0ab"s},
        {"ab\0ab"s, "ab", "x", {}, "x\0ab"s},
        {"a\0a"s, "a\0a"s, "x", {}, "a\0a"s},
        // self-containing and growing replacements are never rescanned
        {"abab", "ab", "abab", {}, "abababab"},
        {"aXa", "a", "aa", {}, "aaXaa"},
        {"aaaa", "a", "", {}, ""},
        {"abcabc", "abc", "c", {}, "cc"},
        // only the first occurrence
        {"xaxa", "a", "b", {false, false}, "xbxa"},
        {"xyz", "a", "b", {false, false}, "xyz"},
        // ignoring case finds in the upper-cased copy but copies the text itself
        {"xAbyab", "aB", "-", {true, true}, "x-y-"},
        {"helloWORLD", "world", "Earth", {true, true}, "helloEarth"},
        {"Mixed", "MIXED", "m", {true, false}, "Mixed"},
        {"ab\0AB"s, "ab", "x", {true, true}, "x\0AB"s},
        {"AbAB", "ab", "x", {false, true}, "xAB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplacePattern(c.text, c.pattern, c.replacement, c.flags), c.result)
            << c.text << " / " << c.pattern;
}

TEST(TextReplace, ResultGrowsPastTheFirstEstimate) {
    // Y is 200 times X: the first buffer (capped at ten times T) must grow repeatedly.
    const std::string text(1000, 'a');
    const std::string replacement(200, 'z');
    const std::string result = replaceEvery(text + "\0tail"s, "a", replacement);
    EXPECT_EQ(result, std::string(200000, 'z') + "\0tail"s);

    // "</b>" never matches "<b>", so only the opening tags grow.
    std::string mixed;
    for (int i = 0; i < 300; ++i)
        mixed += "<b>" + std::to_string(i) + "</b>";
    std::string expected;
    for (int i = 0; i < 300; ++i)
        expected += "<strong>" + std::to_string(i) + "</b>";
    EXPECT_EQ(replaceEvery(mixed, "<b>", "<strong>"), expected);
}

} // namespace
