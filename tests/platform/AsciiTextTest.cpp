/*
 * Checks the ASCII-only text helpers. Case changes and case-blind comparison touch only A-Z and
 * a-z, and leave UTF-8 bytes, NUL and the neighbouring punctuation alone. Trimming removes spaces
 * and tabs at either end but keeps CR, LF and no-break spaces.
 */
#include "platform/AsciiText.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace tidemark;
using namespace std::string_literals;

namespace {

// Only A-Z and a-z have a case: UTF-8 letters, NUL and the bytes next to the letters stay.
TEST(AsciiText, CaseChangesOnlyTheAsciiLetters) {
    const std::string mixed = "Az@[`{\0Ä\xC3\x84"s;
    EXPECT_EQ(ascii::lowerCased(mixed), "az@[`{\0Ä\xC3\x84"s);
    EXPECT_EQ(ascii::upperCased(mixed), "AZ@[`{\0Ä\xC3\x84"s);
    EXPECT_TRUE(ascii::sameIgnoringCase("Content-LENGTH", "content-length"));
    EXPECT_FALSE(ascii::sameIgnoringCase("Ä", "ä"));
    // @ and ` sit just before A and a in ASCII, so they must not count as two cases of one letter.
    EXPECT_FALSE(ascii::sameIgnoringCase("@", "`"));
    EXPECT_FALSE(ascii::sameIgnoringCase("abc", "ab"));
}

TEST(AsciiText, TrimsSpacesAndTabsOnly) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {" \t value \t", "value"},
        {"in  side", "in  side"},
        {" \r\n", "\r\n"},
        {"\t\t", ""},
        {"", ""},
        {"\xC2\xA0x", "\xC2\xA0x"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ascii::trimmedBlanks(text), expected) << '"' << text << '"';
}

} // namespace
