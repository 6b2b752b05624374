/*
 * Checks StrToDateTime. The fields are read in the order the format names them, a two-digit year
 * lands in the current century, two numbers mean day and month of the current year, and a trailing
 * time sets hour and minute. Text that is no date fails with the message "'<text>' is not a valid
 * date and time".
 */
#include "engine/text/DateConversion.h"

#include "tests/support/ErrorMessage.h"

#include <gtest/gtest.h>

namespace tidemark {
namespace {

struct Case {
    const char* text;
    const char* format;
    int year, month, day, hour, minute;
};

TEST(StrToDateTime, ReadsDayMonthAndYearInTheFormatsOrder) {
    // Rounds the current year down to its century, e.g. 2026 / 100 * 100 = 2000, so "3/5/26"
    // expects 2026 in whichever century the test runs.
    const int century = today().year / 100 * 100;
    const Case cases[] = {
        {"3/5/2026", "M/d/yyyy", 2026, 3, 5, 0, 0},
        {"05.03.2026", "dd.MM.yyyy", 2026, 3, 5, 0, 0},
        {"2026-03-05", "yyyy-MM-dd", 2026, 3, 5, 0, 0},
        {" 3/5/2026 ", "M/d/yyyy", 2026, 3, 5, 0, 0},
        {"3/5/26", "M/d/yy", century + 26, 3, 5, 0, 0},
        {"2/29/2024 13:45", "M/d/yyyy", 2024, 2, 29, 13, 45},
        {"3/5/2026 7:08:09", "M/d/yyyy", 2026, 3, 5, 7, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CivilDateTime value = StrToDateTime(c.text, c.format);
        EXPECT_EQ(value.date.year, c.year);
        EXPECT_EQ(value.date.month, c.month);
        EXPECT_EQ(value.date.day, c.day);
        // Seconds in the last case are never compared, only hour and minute.
        EXPECT_EQ(value.hour, c.hour);
        EXPECT_EQ(value.minute, c.minute);
    }
}

TEST(StrToDateTime, TwoNumbersAreDayAndMonthOfThisYear) {
    const CivilDateTime value = StrToDateTime("5.3", "dd.MM.yyyy");
    EXPECT_EQ(value.date.day, 5);
    EXPECT_EQ(value.date.month, 3);
    EXPECT_EQ(value.date.year, today().year);
}

TEST(StrToDateTime, RefusesWhatIsNoDateWithTheClassLibrarysMessage) {
    for (const char* text : {"", "   ", "x", "13/1/2026", "2/30/2026", "3-5-2026", "3/5/2026 x",
                             "3/5/2026 25:00", "<b>3/5/2026</b>", "3/5/20266"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(test::messageOf([&] { StrToDateTime(text, "M/d/yyyy"); }),
                  "'" + std::string(text) + "' is not a valid date and time");
    }
}

} // namespace
} // namespace tidemark
