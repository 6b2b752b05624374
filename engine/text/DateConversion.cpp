/*
 * Parses a date, and an optional time after it, from text under a short date format. StrToDateTime
 * takes the separator and field order from the format, then drives a Scanner that reads digit runs
 * and single characters while skipping blanks. The collected numbers are assigned to day, month
 * and year, range-checked against the month-length table, and followed by the time fields. Every
 * failure throws the same EConvertError.
 */
#include "engine/text/DateConversion.h"

#include "platform/Exceptions.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tidemark {

namespace {

class Scanner final {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    void skipBlanks() {
        while (at_ < text_.size() && text_[at_] == ' ')
            ++at_;
    }
    // A number of at most `maxDigits` digits, with the count of digits read.
    std::optional<std::pair<int, int>> number(int maxDigits) {
        skipBlanks();
        int value = 0;
        int digits = 0;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
            // Going past the limit rejects the whole number instead of stopping early, so "12345"
            // is not read as a four-digit year.
            if (++digits > maxDigits)
                return std::nullopt;
            value = value * 10 + (text_[at_++] - '0');
        }
        if (digits == 0)
            return std::nullopt;
        return std::make_pair(value, digits);
    }
    bool take(char c) {
        skipBlanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool atEnd() {
        skipBlanks();
        return at_ == text_.size();
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// One or two digits get the current century added, plus another 100 if that lands more than 50
// years back: with a current year of 2061, "5" becomes 2005, which is below 2011, so the result is
// 2105.
int windowedYear(int year, int digits) {
    if (digits > 2)
        return year;
    const int current = today().year;
    year += current / 100 * 100;
    if (year < current - 50)
        year += 100;
    return year;
}

} // namespace

CivilDateTime StrToDateTime(std::string_view text, std::string_view shortDateFormat) {
    const auto invalid = [&] {
        return EConvertError("'" + std::string(text) + "' is not a valid date and time");
    };
    const auto separatorAt =
        std::find_if_not(shortDateFormat.begin(), shortDateFormat.end(), isLetter);
    const char separator = separatorAt == shortDateFormat.end() ? '/' : *separatorAt;
    const auto orderAt = std::find_if(shortDateFormat.begin(), shortDateFormat.end(), [](char c) {
        return c == 'd' || c == 'D' || c == 'm' || c == 'M' || c == 'y' || c == 'Y';
    });
    // OR-ing with 0x20 lowercases an ASCII letter, so 'M' and 'm' both give 'm'. The default
    // format "M/d/yyyy" yields order 'm' and separator '/'.
    const char order = orderAt == shortDateFormat.end() ? 'm' : static_cast<char>(*orderAt | 0x20);

    Scanner scan(text);
    std::vector<std::pair<int, int>> parts;
    // Reads up to three numbers, and a missing separator ends the date early: "3/14 9:05" gives
    // two parts and then goes on to the time.
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && !scan.take(separator))
            break;
        const auto part = scan.number(4);
        if (!part)
            throw invalid();
        parts.push_back(*part);
    }
    if (parts.size() < 2)
        throw invalid();
    CivilDateTime result;
    CivilDate& date = result.date;
    // With two numbers the year is the current one, and every order other than 'd', 'y' included,
    // reads the month first.
    if (parts.size() == 2) {
        date.year = today().year;
        date.day = order == 'd' ? parts[0].first : parts[1].first;
        date.month = order == 'd' ? parts[1].first : parts[0].first;
    } else {
        std::pair<int, int> year;
        if (order == 'd') {
            date.day = parts[0].first;
            date.month = parts[1].first;
            year = parts[2];
        } else if (order == 'y') {
            year = parts[0];
            date.month = parts[1].first;
            date.day = parts[2].first;
        } else {
            // Order 'm' and any unrecognised order land here: "3/14/2024" gives month 3, day 14
            // and year 2024, whose four digits bypass the windowing.
            date.month = parts[0].first;
            date.day = parts[1].first;
            year = parts[2];
        }
        date.year = windowedYear(year.first, year.second);
    }
    // The month is range-checked before daysInMonth runs, because that function indexes its table
    // by month-1.
    if (date.year < 1 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1 ||
        date.day > daysInMonth(date.year, date.month))
        throw invalid();
    // Hour and minute must appear together, seconds are optional, and nothing may follow them.
    if (!scan.atEnd()) {
        const auto hour = scan.number(2);
        if (!hour || !scan.take(':'))
            throw invalid();
        const auto minute = scan.number(2);
        if (!minute)
            throw invalid();
        std::pair<int, int> second{0, 0};
        if (scan.take(':')) {
            const auto s = scan.number(2);
            if (!s)
                throw invalid();
            second = *s;
        }
        if (hour->first > 23 || minute->first > 59 || second.first > 59 || !scan.atEnd())
            throw invalid();
        result.hour = hour->first;
        result.minute = minute->first;
        result.second = second.first;
    }
    return result;
}

} // namespace tidemark
