/*
 * Serves queued input pieces in order, with offset_ marking how far into the front piece reads
 * have got. A piece is popped once fully read. Writes only accumulate, and the timeout argument is
 * ignored.
 */
#include "platform/net/MemoryStream.h"

#include "platform/net/NetErrors.h"

#include <algorithm>
#include <cstring>

namespace tidemark::net {

void MemoryStream::addInput(std::string piece) {
    // Empty pieces are dropped, since a zero-byte read would look like the peer's close.
    if (!piece.empty())
        pieces_.push_back(std::move(piece));
}

std::size_t MemoryStream::read(char* buffer, std::size_t size, int /*timeoutMs*/) {
    if (pieces_.empty()) {
        if (staysOpen_)
            throw EReadTimeout();
        return 0;
    }
    const std::string& piece = pieces_.front();
    const std::size_t count = std::min(size, piece.size() - offset_);
    std::memcpy(buffer, piece.data() + offset_, count);
    offset_ += count;
    if (offset_ == piece.size()) {
        pieces_.pop_front();
        offset_ = 0;
    }
    return count;
}

void MemoryStream::write(std::string_view bytes, int /*timeoutMs*/) {
    written_.append(bytes);
}

bool MemoryStream::peerClosed() {
    return pieces_.empty() && !staysOpen_;
}

} // namespace tidemark::net
