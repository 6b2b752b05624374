/*
 * Tests formatDate's letter runs, quoted literals in single or double quotes, an unclosed quote
 * and the empty format. It also checks that shortDateToday follows a process-wide format, which is
 * set and then put back.
 */
#include "engine/text/ShortDate.h"

#include <ctime>

#include <gtest/gtest.h>

using namespace tidemark;

TEST(ShortDate, FormatLetters) {
    const CivilDate date{2007, 3, 4};
    struct Case {
        std::string format;
        std::string expected;
    } cases[] = {
        {"M/d/yyyy", "3/4/2007"},
        {"dd.MM.yyyy", "04.03.2007"},
        {"yyyy-MM-dd", "2007-03-04"},
        {"d/M/yy", "4/3/07"},
        {"yyy", "2007"},
        {"y", "07"},
        {"d 'de' M", "4 de 3"},
        {"\"dd\" d", "dd 4"},
        {"dddd", "0404"},
        {"d 'open", "4 open"},
        {"", ""},
    };
    // The table shows that "yyy" gives four digits, a lone "y" two, and "dddd" two "dd" runs,
    // giving 0404.
    for (const auto& c : cases)
        EXPECT_EQ(formatDate(c.format, date), c.expected) << c.format;
    EXPECT_EQ(formatDate("dd/MM/yy", CivilDate{2000, 12, 31}), "31/12/00");
    EXPECT_EQ(formatDate("yyyy", CivilDate{987, 1, 1}), "0987");
}

TEST(ShortDate, TodayFollowsTheSettableFormat) {
    const std::string saved = shortDateFormat();
    setShortDateFormat("yyyy-MM-dd");
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char expected[16];
    std::strftime(expected, sizeof expected, "%Y-%m-%d", &local);
    const std::string today = shortDateToday();
    // Put back before the comparison, so later tests see the saved format whatever the result.
    setShortDateFormat(saved);
    EXPECT_EQ(today, expected);
}
