/*
 * Checks three helpers used when cells are exported: the spreadsheet number format built from the
 * wizard's date settings, the serial a spreadsheet gives a date and which dates have one, and the
 * conversion of UTF-8 text to code pages and UTF-16, plus a character count. Each test runs a
 * table of inputs against expected outputs.
 */
#include "export/CalendarDays.h"
#include "export/SpreadsheetDateFormat.h"
#include "export/TextEncoding.h"

#include <string>

#include <gtest/gtest.h>

namespace tidemark::exporting {
namespace {

TEST(SpreadsheetDateFormat, FollowsTheWizardsDateLayout) {
    struct Case {
        DateOrder order;
        char separator;
        bool fourDigitYear;
        bool leadingZeros;
        std::string expected;
    };
    // Leading zeros choose "d" or "dd" and "m" or "mm", and the four-digit flag chooses "yyyy" or
    // "yy". Only the comma separator is expected with a backslash before it; the other separators
    // appear as typed.
    const Case cases[] = {
        {DateOrder::doMDY, '/', true, false, "m/d/yyyy"},
        {DateOrder::doDMY, '.', false, true, "dd.mm.yy"},
        {DateOrder::doYMD, '-', true, true, "yyyy-mm-dd"},
        {DateOrder::doYDM, ' ', true, false, "yyyy d m"},
        {DateOrder::doDYM, '/', true, false, "d/yyyy/m"},
        {DateOrder::doMYD, ',', false, false, "m\\,yy\\,d"},
    };
    for (const Case& c : cases) {
        DataFormats formats;
        formats.Order = c.order;
        formats.DateSeparator = c.separator;
        formats.FourDigitYear = c.fourDigitYear;
        formats.LeadingZerosInDate = c.leadingZeros;
        EXPECT_EQ(spreadsheetDateFormat(formats), c.expected);
    }
}

TEST(SpreadsheetSerial, CountsThePhantomLeapDayOf1900) {
    // 1900-02-28 is 59 but 1900-03-01 is 61: 60 stands for a 29 February 1900 that never existed,
    // so every later date is one higher than a plain day count.
    const std::pair<ExportDate, std::int64_t> cases[] = {
        {{1900, 1, 1}, 1},     {{1900, 2, 28}, 59},    {{1900, 3, 1}, 61},
        {{2000, 1, 1}, 36526}, {{2026, 12, 5}, 46361}, {{9999, 12, 31}, 2958465},
    };
    for (const auto& [date, serial] : cases) {
        EXPECT_TRUE(hasSpreadsheetSerial(date)) << date.year;
        EXPECT_EQ(spreadsheetSerial(date), serial) << date.year << "-" << date.month;
    }
}

TEST(SpreadsheetSerial, NoneOutsideTheCalendarItCovers) {
    // Each date fails for a different reason: the day before serial 1, a 29 February in a year
    // that is not leap, month 13, year 10000 and day 0.
    for (const ExportDate& date :
         {ExportDate{1899, 12, 31}, ExportDate{2026, 2, 29}, ExportDate{2026, 13, 1},
          ExportDate{10000, 1, 1}, ExportDate{2026, 4, 0}})
        EXPECT_FALSE(hasSpreadsheetSerial(date)) << date.year << "-" << date.month;
    EXPECT_TRUE(isCalendarDate({2024, 2, 29}));
    EXPECT_FALSE(isCalendarDate({2100, 2, 29}));
}

TEST(TextEncoding, CodePagesKeepWhatTheyCanHold) {
    const std::string text = "Z\xC3\xBC"
                             "rich \xE2\x82\xAC \xCE\xA9";
    // A character a code page cannot hold becomes '?', and the two code pages hold different sets.
    EXPECT_EQ(toWindows1252(text), "Z\xFCrich \x80 ?");
    EXPECT_EQ(toCodePage437(text), "Z\x81rich ? \xEA");
    // Bytes that are not UTF-8 are read as Windows-1252, so nothing is lost on the way.
    EXPECT_EQ(toUtf8("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(toWindows1252("caf\xE9"), "caf\xE9");
    EXPECT_EQ(toUtf16("\xF0\x9F\x98\x80"), std::u16string(u"\xD83D\xDE00"));
    // Characters are counted, not bytes: the text is 14 bytes long because three of its characters
    // take more than one byte each.
    EXPECT_EQ(characterCount(text), 10u);
}

} // namespace
} // namespace tidemark::exporting
