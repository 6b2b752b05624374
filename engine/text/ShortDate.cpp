/*
 * Holds the process-wide short date format and writes dates with it. formatDate walks the format,
 * passes each run of d, M or y letters to appendField, and copies quoted text and every other
 * character as it stands. shortDateToday applies it to today().
 */
#include "engine/text/ShortDate.h"

#include <ctime>

namespace tidemark {

namespace {

// Until the main window hands over the user's locale, dates read as the class library's default.
std::string& currentFormat() {
    // A function-local static, so the shared format exists before its first use and
    // setShortDateFormat replaces it in place, where the references handed out by shortDateFormat
    // see the change.
    static std::string format = "M/d/yyyy";
    return format;
}

std::string twoDigits(int value) {
    // Only the last two digits are kept: 2024 gives "24", and 5 gives "05".
    const int v = value % 100;
    return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

std::string fourDigits(int year) {
    std::string text = std::to_string(year);
    if (text.size() < 4)
        text.insert(0, 4 - text.size(), '0');
    return text;
}

std::size_t runLength(std::string_view format, std::size_t from) {
    std::size_t end = from;
    while (end < format.size() && format[end] == format[from])
        ++end;
    return end - from;
}

// Writes the field for a run of one format letter; a run longer than the letter's longest form is
// read as several fields.
std::size_t appendField(std::string& out, char letter, std::size_t run, const CivilDate& date) {
    if (letter == 'y') {
        if (run >= 3) {
            out += fourDigits(date.year);
            // With "yyyyy", four letters are consumed here, and the remaining "y" becomes a run of
            // one that adds the year's last two digits again.
            return run >= 4 ? 4 : 3;
        }
        out += twoDigits(date.year);
        return run;
    }
    const int value = letter == 'd' ? date.day : date.month;
    if (run >= 2) {
        out += twoDigits(value);
        return 2;
    }
    // A single d or M writes the number unpadded, so for day 5 "ddd" gives "05" followed by "5".
    out += std::to_string(value);
    return 1;
}

} // namespace

void setShortDateFormat(std::string format) {
    currentFormat() = std::move(format);
}

const std::string& shortDateFormat() {
    return currentFormat();
}

std::string formatDate(std::string_view format, const CivilDate& date) {
    std::string out;
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c == 'd' || c == 'M' || c == 'y') {
            i += appendField(out, c, runLength(format, i), date);
        } else if (c == '\'' || c == '"') {
            const std::size_t close = format.find(c, i + 1);
            const std::size_t end = close == std::string_view::npos ? format.size() : close;
            out.append(format.substr(i + 1, end - i - 1));
            // An unclosed quote copies the rest of the format literally and ends the walk.
            i = end == format.size() ? end : end + 1;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

CivilDate today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0.
    return CivilDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string shortDateToday() {
    return formatDate(shortDateFormat(), today());
}

} // namespace tidemark
