#pragma once

#include <string>

#include <QLocale>

namespace tidemark {

// The locale's short date format in the letters the results' Date cells are written with (d, dd,
// M, MM, yy, yyyy), always one that the date reading (StrToDateTime) and the date sort read back:
// the three numbers joined by one separator, nothing before or after them. A locale whose own
// format is not of that kind (a blank or no separator, day or month names, other text) gets a
// numeric one in its own day, month and year order, with its separator where it has a usable one
// and "/" otherwise; a year of one or three letters becomes four.
std::string localeShortDateFormat(const QLocale& locale);

// The same for a date format written in Qt's letters.
std::string shortDateFormatFromQt(const std::string& qtFormat);

} // namespace tidemark
