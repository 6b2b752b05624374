#pragma once

#include <string>
#include <string_view>

namespace tidemark {

struct CivilDate {
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
};

// The user's short date format, in the class library's letters: d and dd (day), M and MM (month),
// yy and yyyy (year). Text in single or double quotes and every other character stand for
// themselves. The one place the results' Date cells and their readers take the format from; the
// main window points it at the user's locale.
void setShortDateFormat(std::string format);
const std::string& shortDateFormat();

// `date` written in `format` (see setShortDateFormat).
std::string formatDate(std::string_view format, const CivilDate& date);

// Today in the local time zone.
CivilDate today();

// Today in the user's short date format.
std::string shortDateToday();

} // namespace tidemark
