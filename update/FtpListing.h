#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tidemark::update {

// The detailed listing a server sent for a LIST command, cut into lines.
struct FtpListing {
    // Every line of the listing data as received, without its line end.
    std::vector<std::string> lines;
    // The lines that name a file: not blank, and not the "total" line a Unix-style server puts
    // first. Each keeps its raw text, since an update compares whole entries byte for byte.
    std::vector<std::string> entries;

    bool empty() const { return entries.empty(); }
    const std::string& firstEntry() const { return entries.front(); }
};

// Lines end at CR LF, a lone CR or a lone LF; a final line end adds no empty line. Every byte,
// NUL included, stays in its line.
std::vector<std::string> splitListingLines(std::string_view data);

FtpListing parseListing(std::string_view data);

// The file size that a listing entry states, in the Unix style (the number in front of the
// month of the date) or the MS-DOS style (the number after the date and time); none when the
// entry is in neither style or names a directory.
std::optional<std::uint64_t> listedFileSize(std::string_view entry);

} // namespace tidemark::update
