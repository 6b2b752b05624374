// Feeds arbitrary server bytes to the FTP reply parser, in pieces whose size the input chooses,
// and the same bytes to the listing parser.
#include "update/FtpListing.h"
#include "update/FtpReply.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void parseReplies(std::string_view bytes, std::size_t pieceSize) {
    tidemark::update::FtpReplyParser parser;
    try {
        for (std::size_t at = 0; at < bytes.size(); at += pieceSize) {
            parser.feed(bytes.substr(at, pieceSize));
            while (auto reply = parser.next()) {
                if (reply->code < 0 || reply->code > 999 || reply->lines.empty())
                    std::abort();
                for (const auto& line : reply->lines)
                    if (line.size() > tidemark::update::FtpReplyParser::MaxLineLength)
                        std::abort();
            }
        }
    } catch (const tidemark::Exception&) {
        // A refused reply is a valid outcome; only crashes and broken invariants are faults.
    }
}

void parseListing(std::string_view bytes) {
    const auto listing = tidemark::update::parseListing(bytes);
    if (listing.entries.size() > listing.lines.size())
        std::abort();
    for (const auto& entry : listing.entries)
        if (entry.find_first_not_of(" \t") == std::string::npos)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t pieceSize = 1 + data[0] % 16;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    parseReplies(bytes, pieceSize);
    parseListing(bytes);
    return 0;
}
