/*
 * Finds the nearest byte of the set by keeping, for each byte, the offset memchr last found, and
 * re-running memchr only for bytes whose offset fell behind `from`, so callers must pass `from`
 * values that never decrease.
 */
#include "engine/text/ByteSetFinder.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tidemark::text {

namespace {

constexpr std::size_t notSearched = std::numeric_limits<std::size_t>::max();

} // namespace

ByteSetFinder::ByteSetFinder(std::string_view text, std::string_view bytes)
    : text_(text), count_(std::min(bytes.size(), maxBytes)) {
    std::copy_n(bytes.begin(), count_, bytes_.begin());
    next_.fill(notSearched);
}

std::size_t ByteSetFinder::next(std::size_t from) {
    std::size_t nearest = text_.size();
    for (std::size_t i = 0; i < count_; ++i) {
        if (next_[i] == notSearched || next_[i] < from) {
            const void* hit = from >= text_.size() ? nullptr
                                                   : std::memchr(text_.data() + from, bytes_[i],
                                                                 text_.size() - from);
            // An absent byte is stored as the text's size, which no later in-range `from` passes,
            // so that byte is never searched again.
            next_[i] = hit == nullptr ? text_.size() : static_cast<const char*>(hit) - text_.data();
        }
        nearest = std::min(nearest, next_[i]);
    }
    return nearest;
}

} // namespace tidemark::text
