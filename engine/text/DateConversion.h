#pragma once

#include "engine/text/ShortDate.h"

#include <string_view>

namespace tidemark {

struct CivilDateTime {
    CivilDate date;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The class library's text-to-date-time conversion under a short date format: day, month and
// year as numbers in the format's order (the first of its d, M and y letters), separated by the
// format's separator (its first character that is not a letter; "/" when it has none), optionally
// followed by a time "h:mm" or "h:mm:ss". Two numbers are day and month of the current year; a
// year of one or two digits lies within 50 years before the current year or later. Blanks around
// the parts are skipped. Anything else, the empty text included, raises
// EConvertError("'<text>' is not a valid date and time").
CivilDateTime StrToDateTime(std::string_view text, std::string_view shortDateFormat);

} // namespace tidemark
