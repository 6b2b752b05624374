#pragma once

#include <string>

#include <QLocale>

namespace tidemark {

// The locale's short date format in the letters the results' Date cells are written with (d, dd,
// M, MM, yy, yyyy). Day and month names have no such letter and become their numbers; a year of
// one or three letters becomes four.
std::string localeShortDateFormat(const QLocale& locale);

// The same for a date format written in Qt's letters.
std::string shortDateFormatFromQt(const std::string& qtFormat);

} // namespace tidemark
