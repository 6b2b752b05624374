/*
 * Converts date-times to and from the stored text and checks table and field names. parseDateTime
 * reads fixed positions and takes each longer form only when text remains past the shorter one. It
 * then rejects leftover characters and impossible dates or times. formatDateTime writes the full
 * form, which parseDateTime reads back.
 */
#include "platform/tables/DatabaseTypes.h"

#include <cstdio>

namespace tidemark::db {

std::string formatDateTime(DateTime value) {
    using namespace std::chrono;
    // floor, not truncation, so a time an hour before the epoch gives the previous day and
    // 23:00:00, not a negative time of day.
    const auto day = floor<days>(value);
    const year_month_day date{day};
    const hh_mm_ss<milliseconds> time{value - day};
    char text[32];
    std::snprintf(
        text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d.%03d", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
        static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return text;
}

namespace {

// Reads exactly `width` digits at `position`.
bool readDigits(const std::string& text, std::size_t position, int width, int& out) {
    if (position + width > text.size())
        return false;
    out = 0;
    for (int i = 0; i < width; ++i) {
        const char c = text[position + i];
        if (c < '0' || c > '9')
            return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

bool expect(const std::string& text, std::size_t position, char c) {
    return position < text.size() && text[position] == c;
}

} // namespace

std::optional<DateTime> parseDateTime(const std::string& text) {
    using namespace std::chrono;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    if (!readDigits(text, 0, 4, y) || !expect(text, 4, '-') || !readDigits(text, 5, 2, mo) ||
        !expect(text, 7, '-') || !readDigits(text, 8, 2, d))
        return std::nullopt;
    std::size_t end = 10;
    // Any length between the accepted forms fails: with 13 characters the hour reads, but the ':'
    // expected at 13 is past the end.
    if (text.size() > end) {
        if (!(expect(text, 10, ' ') || expect(text, 10, 'T')) || !readDigits(text, 11, 2, h) ||
            !expect(text, 13, ':') || !readDigits(text, 14, 2, mi))
            return std::nullopt;
        end = 16;
        if (text.size() > end) {
            if (!expect(text, 16, ':') || !readDigits(text, 17, 2, s))
                return std::nullopt;
            end = 19;
            if (text.size() > end) {
                if (!expect(text, 19, '.') || !readDigits(text, 20, 3, ms))
                    return std::nullopt;
                end = 23;
            }
        }
    }
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)},
                              day{static_cast<unsigned>(d)}};
    // date.ok() rejects a day the month lacks, such as day 30 of month 2; reading only digits
    // keeps every part non-negative, and three digits keep ms at most 999.
    if (end != text.size() || !date.ok() || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    return sys_days{date} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
}

bool isValidName(const std::string& name) {
    // An empty name, one over 64 characters, or one with a leading digit fails here; only ASCII
    // letters pass the loop, whatever the locale.
    if (name.empty() || name.size() > 64 || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (char c : name) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_')
            return false;
    }
    return true;
}

} // namespace tidemark::db
