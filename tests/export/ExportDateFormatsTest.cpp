/*
 * Checks that SetExportDateFormats reads the separator, the year width and the field order from a
 * short date format into DataFormats, and that dateText then writes a date in that layout. Each
 * case starts from a '#' separator, so a kept separator shows up.
 */
#include "export/ExportDateFormats.h"

#include "export/ExportDateText.h"

#include <gtest/gtest.h>

namespace tidemark::exporting {
namespace {

struct Case {
    const char* format;
    bool fourDigitYearBefore;
    char separator;
    bool fourDigitYear;
    DateOrder order;
};

TEST(SetExportDateFormats, TakesSeparatorYearAndOrderFromTheShortDateFormat) {
    const Case cases[] = {
        {"dd.MM.yyyy", false, '.', true, DateOrder::doDMY},
        {"M/d/yy", true, '/', true, DateOrder::doMDY},
        // Nothing switches the four-digit year off once the user did.
        {"M/d/yy", false, '/', false, DateOrder::doMDY},
        {"yyyy-MM-dd", false, '-', true, DateOrder::doYMD},
        {"yyyy/dd/MM", true, '/', true, DateOrder::doYDM},
        {"dd-yyyy-MM", true, '-', true, DateOrder::doDYM},
        {"MM yyyy dd", true, ' ', true, DateOrder::doMYD},
        // Five "y" are not four.
        {"d/M/yyyyy", false, '/', false, DateOrder::doDMY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        DataFormats formats;
        formats.DateSeparator = '#';
        // "yy" leaves the earlier FourDigitYear as it was, and "yyyyy" leaves it false.
        formats.FourDigitYear = c.fourDigitYearBefore;
        SetExportDateFormats(formats, c.format);
        EXPECT_EQ(formats.DateSeparator, c.separator);
        EXPECT_EQ(formats.FourDigitYear, c.fourDigitYear);
        EXPECT_EQ(formats.Order, c.order);
    }
}

TEST(SetExportDateFormats, AFormatOfLettersOnlyKeepsTheSeparator) {
    DataFormats formats;
    formats.DateSeparator = '.';
    // The format has no character other than letters, so there is no separator to take and the
    // earlier one stays. The order still comes from the letters.
    SetExportDateFormats(formats, "ddMMyyyy");
    EXPECT_EQ(formats.DateSeparator, '.');
    EXPECT_EQ(formats.Order, DateOrder::doDMY);
}

TEST(DateText, WritesTheDateAsTheFormatsSay) {
    DataFormats formats;
    SetExportDateFormats(formats, "dd.MM.yyyy");
    // Although the format has "dd" and "MM", there are no leading zeros, so zero-padding is not
    // taken from the format.
    EXPECT_EQ(dateText(ExportDate{2026, 3, 5}, formats), "5.3.2026");
    SetExportDateFormats(formats, "yyyy-MM-dd");
    EXPECT_EQ(dateText(ExportDate{2026, 3, 5}, formats), "2026-3-5");
}

} // namespace
} // namespace tidemark::exporting
