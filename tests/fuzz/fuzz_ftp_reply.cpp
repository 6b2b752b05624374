// Feeds arbitrary server bytes to the FTP reply reader, in pieces whose size the input chooses,
// and the same bytes to the listing parser.
#include "platform/net/MemoryStream.h"
#include "update/FtpListing.h"
#include "update/FtpReply.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void readReplies(std::string_view bytes, std::size_t pieceSize) {
    tidemark::net::MemoryStream stream;
    for (std::size_t at = 0; at < bytes.size(); at += pieceSize)
        stream.addInput(std::string(bytes.substr(at, pieceSize)));
    tidemark::update::FtpReplyReader reader(stream);
    try {
        for (;;) {
            const tidemark::update::FtpReply reply = reader.read();
            if (reply.code < 0 || reply.code > 999 || reply.lines.empty() ||
                reply.lines.size() > tidemark::update::FtpReplyReader::MaxReplyLines)
                std::abort();
            for (const auto& line : reply.lines)
                if (line.size() > tidemark::update::FtpReplyReader::MaxLineLength)
                    std::abort();
        }
    } catch (const tidemark::Exception&) {
        // Every input ends in the server's close or a refused reply; only crashes are faults.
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
    readReplies(bytes, pieceSize);
    parseListing(bytes);
    return 0;
}
