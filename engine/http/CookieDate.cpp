/*
 * Turns the text of a cookie's Expires attribute into a time point. dateTokens cuts the text into
 * the runs between delimiter bytes. parseCookieDate then tries each token in turn as a time, a
 * day, a month name and a year, and keeps the first of each kind it finds. leadingNumber and
 * readTime read from the token's first byte without skipping anything, so a token not in the
 * expected form matches nothing and is passed over. The parts found are range-checked, put into a
 * std::tm and converted as UTC.
 */
#include "engine/http/CookieDate.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <ctime>
#include <string>
#include <vector>

namespace tidemark::http {

namespace {

// The colon (0x3A) lies between the ranges, so "10:18:14" stays one token; digits and letters
// never end a token.
bool isDelimiter(unsigned char c) {
    return c == 0x09 || (c >= 0x20 && c <= 0x2F) || (c >= 0x3B && c <= 0x40) ||
           (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

std::vector<std::string_view> dateTokens(std::string_view text) {
    std::vector<std::string_view> tokens;
    std::size_t start = 0;
    // Letting i reach size closes the last token; runs of delimiters give no empty tokens because
    // start moves past each one.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isDelimiter(static_cast<unsigned char>(text[i]))) {
            if (i > start)
                tokens.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return tokens;
}

// Reads 1 to `maxDigits` digits at `pos`; the value, or -1.
int leadingNumber(std::string_view token, std::size_t& pos, std::size_t minDigits,
                  std::size_t maxDigits) {
    // pos moves forward even when the call then returns -1, so callers must reset it before
    // reading again.
    std::size_t digits = 0;
    int value = 0;
    while (pos < token.size() && std::isdigit(static_cast<unsigned char>(token[pos])) &&
           digits < maxDigits) {
        value = value * 10 + (token[pos] - '0');
        ++pos;
        ++digits;
    }
    if (digits < minDigits)
        return -1;
    // A digit right behind the number makes the token something else.
    if (pos < token.size() && std::isdigit(static_cast<unsigned char>(token[pos])))
        return -1;
    return value;
}

// Needs hours, minutes and seconds of one or two digits each, as in "9:05:00"; "09" alone fails at
// the missing colon, and anything after the seconds is ignored.
bool readTime(std::string_view token, int& hour, int& minute, int& second) {
    std::size_t pos = 0;
    hour = leadingNumber(token, pos, 1, 2);
    if (hour < 0 || pos >= token.size() || token[pos++] != ':')
        return false;
    minute = leadingNumber(token, pos, 1, 2);
    if (minute < 0 || pos >= token.size() || token[pos++] != ':')
        return false;
    second = leadingNumber(token, pos, 1, 2);
    return second >= 0;
}

int monthOf(std::string_view token) {
    static constexpr std::array<const char*, 12> kMonths = {
        "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    // Only the first three letters count, in any case: "June" and "JUN" both give 6.
    if (token.size() < 3)
        return -1;
    std::string prefix;
    for (std::size_t i = 0; i < 3; ++i)
        prefix += static_cast<char>(std::tolower(static_cast<unsigned char>(token[i])));
    for (std::size_t i = 0; i < kMonths.size(); ++i)
        if (prefix == kMonths[i])
            return static_cast<int>(i) + 1;
    return -1;
}

} // namespace

std::optional<std::chrono::system_clock::time_point> parseCookieDate(std::string_view text) {
    int hour = -1, minute = -1, second = -1, day = -1, month = -1, year = -1;
    bool foundTime = false;
    for (std::string_view token : dateTokens(text)) {
        std::size_t pos = 0;
        int h, m, s;
        // For "Wed, 09 Jun 2021 10:18:14 GMT": "09" fails as a time and becomes the day; "2021"
        // fails the day test because a third digit follows two, and becomes the year; "Wed" and
        // "GMT" match nothing.
        if (!foundTime && readTime(token, h, m, s)) {
            foundTime = true;
            hour = h;
            minute = m;
            second = s;
        } else if (day < 0 && (pos = 0, leadingNumber(token, pos, 1, 2) >= 0)) {
            pos = 0;
            day = leadingNumber(token, pos, 1, 2);
        } else if (month < 0 && monthOf(token) > 0) {
            month = monthOf(token);
        } else if (year < 0 && (pos = 0, leadingNumber(token, pos, 2, 4) >= 0)) {
            pos = 0;
            year = leadingNumber(token, pos, 2, 4);
        }
    }
    // "21" becomes 2021 and "95" becomes 1995; a three-digit year is left as it is and fails the
    // 1601 bound below.
    if (year >= 70 && year <= 99)
        year += 1900;
    else if (year >= 0 && year <= 69)
        year += 2000;
    // Once foundTime is set, hour, minute and second are at least zero, so only their upper bounds
    // need checking.
    if (!foundTime || day < 1 || day > 31 || month < 1 || year < 1601 || hour > 23 || minute > 59 ||
        second > 59)
        return std::nullopt;
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // The clock's range ends in 2262; a later date is as good as never.
    constexpr std::time_t kLatest = 7258118400; // 2200-01-01
    // timegm reads the fields as UTC.
    const std::time_t seconds = std::min(timegm(&parts), kLatest);
    return std::chrono::system_clock::from_time_t(seconds);
}

} // namespace tidemark::http
