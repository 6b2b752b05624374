/*
 * Checks dates and turns them into day counts: one count from 1970 by era arithmetic, from which
 * the spreadsheet serial and the Gregorian start are both taken as differences.
 */
#include "export/CalendarDays.h"

namespace tidemark::exporting {

namespace {

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

} // namespace

// The month is range-checked before daysInMonth runs, since that indexes its table with month - 1.
bool isCalendarDate(const ExportDate& date) {
    return date.year >= 1 && date.year <= 9999 && date.month >= 1 && date.month <= 12 &&
           date.day >= 1 && date.day <= daysInMonth(date.year, date.month);
}

// For 1970-01-01: y 1969, era 4, yoe 369, mp 10, doy 306, doe 135080, and 4 × 146097 + 135080 −
// 719468 = 0.
std::int64_t daysSince1970(const ExportDate& date) {
    // Howard Hinnant's days_from_civil.
    const std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (date.month + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5 + date.day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool hasSpreadsheetSerial(const ExportDate& date) {
    return isCalendarDate(date) && date.year >= 1900;
}

std::int64_t spreadsheetSerial(const ExportDate& date) {
    // 1900-01-01 is 2 days after 1899-12-30, less 1 gives serial 1; 1900-03-01 gives 61 with no
    // correction, leaving 60 for the day that never was.
    const std::int64_t days = daysSince1970(date) - daysSince1970({1899, 12, 30});
    // Before March 1900 the phantom leap day has not been counted yet.
    return date.year == 1900 && date.month <= 2 ? days - 1 : days;
}

std::int64_t gregorianEpoch() {
    return daysSince1970({1582, 10, 14});
}

} // namespace tidemark::exporting
