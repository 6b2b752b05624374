/*
 * Cuts the raw data of a LIST reply into lines, picks out the file entries and reads a file size
 * from an entry. splitListingLines accepts three kinds of line end. parseListing keeps every line
 * and copies the non-blank ones into entries, dropping a "total" line only when it is the first
 * non-blank line. listedFileSize splits an entry into blank-separated fields and recognizes an
 * MS-DOS entry by a date in its first field and a Unix entry by a leading '-'.
 */
#include "FtpListing.h"

#include "platform/AsciiText.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace tidemark::update {

namespace {

bool isBlank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// A caseless prefix test, so "TOTAL 12" matches, and so does any line whose first five letters
// spell it.
bool beginsWithTotal(std::string_view line) {
    static constexpr std::string_view total = "total";
    if (line.size() < total.size())
        return false;
    for (std::size_t i = 0; i < total.size(); ++i) {
        const char c = line[i];
        if (ascii::lowerCased(c) != total[i])
            return false;
    }
    return true;
}

// Runs of blanks and tabs separate fields and leading or trailing blanks give none: " a  b\t"
// gives "a" and "b".
std::vector<std::string_view> blankSeparatedFields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = line.find_first_not_of(" \t"); start != std::string_view::npos;) {
        const std::size_t end = line.find_first_of(" \t", start);
        fields.push_back(line.substr(start, end - start));
        start = end == std::string_view::npos ? end : line.find_first_not_of(" \t", end);
    }
    return fields;
}

std::optional<std::uint64_t> decimalNumber(std::string_view text) {
    std::uint64_t value = 0;
    // Takes only unsigned digits: a sign, any trailing text or a value past 64 bits gives none.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool isMonthName(std::string_view field) {
    static constexpr std::array<std::string_view, 12> months = {
        "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    if (field.size() != 3)
        return false;
    const std::string lower = ascii::lowerCased(field);
    return std::find(months.begin(), months.end(), lower) != months.end();
}

// "12-12-26  10:00AM  123456 NAME": a date of digits and dashes, then the time.
bool isDosDate(std::string_view field) {
    // Only the first field is tested: eight or more characters of digits and dashes, as in
    // "12-12-26".
    return field.size() >= 8 && field.find_first_not_of("0123456789-") == std::string_view::npos;
}

} // namespace

std::vector<std::string> splitListingLines(std::string_view data) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < data.size()) {
        const std::size_t end = data.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(data.substr(start));
            break;
        }
        lines.emplace_back(data.substr(start, end - start));
        start = end + 1;
        // CR LF counts as one line end, so "a\r\nb\n" gives "a" and "b", while "a\n\nb" keeps an
        // empty middle line.
        if (data[end] == '\r' && start < data.size() && data[start] == '\n')
            ++start;
    }
    return lines;
}

FtpListing parseListing(std::string_view data) {
    FtpListing listing;
    listing.lines = splitListingLines(data);
    bool firstLine = true;
    for (const std::string& line : listing.lines) {
        if (isBlank(line))
            continue;
        // Only the first non-blank line may be the "total" line; a later one stays an entry.
        const bool totalLine = firstLine && beginsWithTotal(line);
        firstLine = false;
        if (!totalLine)
            listing.entries.push_back(line);
    }
    return listing;
}

std::optional<std::uint64_t> listedFileSize(std::string_view entry) {
    // "-rw-r--r-- 1 owner group 123456 Jan 12 10:00 NAME" finds "Jan" at field 5 and returns field
    // 4, 123456; an MS-DOS entry with "<DIR>" in place of a size fails the decimal test and gives
    // none.
    const std::vector<std::string_view> fields = blankSeparatedFields(entry);
    if (fields.size() >= 4 && isDosDate(fields[0]))
        return decimalNumber(fields[2]);
    // A first character other than '-' marks something other than a plain file, such as 'd' for a
    // directory.
    if (fields.empty() || fields[0].front() != '-')
        return std::nullopt;
    // Servers differ in the fields in front of the size (link count, owner, group), so the size is
    // found by the date behind it.
    for (std::size_t i = 2; i + 1 < fields.size(); ++i)
        if (isMonthName(fields[i]))
            if (const auto size = decimalNumber(fields[i - 1]))
                return size;
    return std::nullopt;
}

} // namespace tidemark::update
