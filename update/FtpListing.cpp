#include "FtpListing.h"

namespace tidemark::update {

namespace {

bool isBlank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

bool beginsWithTotal(std::string_view line) {
    static constexpr std::string_view total = "total";
    if (line.size() < total.size())
        return false;
    for (std::size_t i = 0; i < total.size(); ++i) {
        const char c = line[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != total[i])
            return false;
    }
    return true;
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
        const bool totalLine = firstLine && beginsWithTotal(line);
        firstLine = false;
        if (!totalLine)
            listing.entries.push_back(line);
    }
    return listing;
}

} // namespace tidemark::update
