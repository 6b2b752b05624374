/*
 * Tests StrToInt and IsTrueText through gtest parameter lists. StrToInt accepts leading blanks, an
 * optional sign, and decimal digits or hex after $, x, X or 0x. It refuses trailing blanks, tabs,
 * NUL and out-of-range values with an EConvertError that quotes the whole text. IsTrueText accepts
 * only the word true, in any case.
 */
#include "platform/Conversion.h"

#include "platform/Exceptions.h"

#include <climits>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

namespace tidemark {
namespace {

// Pairs a text with the value StrToInt must give for it.
struct IntegerCase {
    std::string text;
    int value;
};

class StrToIntAccepts : public testing::TestWithParam<IntegerCase> {};

TEST_P(StrToIntAccepts, GivesTheValue) {
    EXPECT_EQ(StrToInt(GetParam().text), GetParam().value) << "text: '" << GetParam().text << "'";
}

// Hex is read as 32 bits and taken as signed, so $FFFFFFFF gives -1 and $80000000 gives INT_MIN.
// Leading zeros past eight hex digits are allowed as long as the value still fits.
INSTANTIATE_TEST_SUITE_P(
    Conversion, StrToIntAccepts,
    testing::Values(IntegerCase{"0", 0}, IntegerCase{"30000", 30000},
                    IntegerCase{"   30000", 30000}, IntegerCase{"+5", 5}, IntegerCase{"-5", -5},
                    IntegerCase{" -7", -7}, IntegerCase{"-0", 0},
                    IntegerCase{"000000000000012", 12}, IntegerCase{"2147483647", INT_MAX},
                    IntegerCase{"-2147483648", INT_MIN}, IntegerCase{"$7530", 30000},
                    IntegerCase{"$ff", 255}, IntegerCase{"x10", 16}, IntegerCase{"X10", 16},
                    IntegerCase{"0x1f", 31}, IntegerCase{"0XFF", 255}, IntegerCase{"  $10", 16},
                    IntegerCase{"$FFFFFFFF", -1}, IntegerCase{"$80000000", INT_MIN},
                    IntegerCase{"$7FFFFFFF", INT_MAX}, IntegerCase{"$0000000000000001", 1},
                    IntegerCase{"0x00000000FFFFFFFE", -2}));

class StrToIntRefuses : public testing::TestWithParam<std::string> {};

TEST_P(StrToIntRefuses, WithTheConversionError) {
    const std::string& text = GetParam();
    try {
        StrToInt(text);
        ADD_FAILURE() << "no error for '" << text << "'";
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.message(), "'" + text + "' is not a valid integer value");
    }
}

// A sign before a hex prefix is refused, as are blanks after the prefix and values past 32 bits
// such as $100000000. The decimal bounds fail one past INT_MAX and INT_MIN. The two length-2
// strings put a NUL after or before the digit.
INSTANTIATE_TEST_SUITE_P(Conversion, StrToIntRefuses,
                         testing::Values("", " ", "   ", "30000 ", "\t5", "5\t", "1.0", "abc",
                                         "12a", "+", "-", "+-5", "- 5", "$", "x", "0x", "X", "-$10",
                                         "+$10", "-0x10", "$ 10", "$G", "0x1g", "2147483648",
                                         "-2147483649", "4294967296", "99999999999999999999",
                                         "$100000000", "0x123456789", std::string("5\0", 2),
                                         std::string("\0"
                                                     "5",
                                                     2),
                                         "yes", "true"));

TEST(Conversion, ErrorQuotesTheWholeTextWithItsBlanks) {
    try {
        StrToInt("  12 ");
        FAIL();
    } catch (const EConvertError& error) {
        // what() carries the same text as message(), with the leading and trailing blanks kept
        // inside the quotes.
        EXPECT_STREQ(error.what(), "'  12 ' is not a valid integer value");
    }
}

TEST(Conversion, IsTrueTextAcceptsOnlyTheWordTrueInAnyCase) {
    for (const char* on : {"true", "True", "TRUE", "tRuE"})
        EXPECT_TRUE(IsTrueText(on)) << on;
    for (const std::string& off :
         std::initializer_list<std::string>{"", "1", "yes", "on", " true", "true ", "tru", "truee",
                                            "false", "TRUE.", std::string("true\0", 5)})
        EXPECT_FALSE(IsTrueText(off)) << off;
}

} // namespace
} // namespace tidemark
