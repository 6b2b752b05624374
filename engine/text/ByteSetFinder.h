#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace tidemark::text {

// Walks forward through a text to the next byte out of a small set. Each byte of the set is looked
// for with memchr and its next position remembered, so a whole walk reads the text about once per
// byte of the set instead of testing every character against the set.
class ByteSetFinder final {
public:
    static constexpr std::size_t maxBytes = 4;

    // `bytes` holds 1 to maxBytes different bytes.
    ByteSetFinder(std::string_view text, std::string_view bytes);

    // The offset of the first byte of the set at or after `from`, or the text's size.
    std::size_t next(std::size_t from);

private:
    std::string_view text_;
    std::array<char, maxBytes> bytes_{};
    std::array<std::size_t, maxBytes> next_{};
    std::size_t count_;
};

} // namespace tidemark::text
