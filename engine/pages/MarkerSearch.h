#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

// The searches both ways of marking results share.
namespace tidemark::marking {

// The length of the part of `page` that searching sees: everything in front of its first NUL.
std::size_t searchableLength(std::string_view page);

// The 0-based start of the first `needle` in `haystack` at or after `from`; npos when there is
// none or the needle is empty.
std::size_t findFrom(std::string_view haystack, std::string_view needle, std::size_t from);

// Every place in `searchable` where a numbered marker with `prefix` may start: each occurrence of
// the prefix, or each digit or minus sign when it is empty.
std::vector<std::size_t> numberedSites(std::string_view searchable, std::string_view prefix);

// The length of the decimal text of `number`, sign included.
std::size_t decimalLength(long long number);

// The ordinals whose decimal text, followed by a marker's suffix, begins `rest`. Mostly one; more
// only when the suffix begins with a digit.
struct HeldOrdinals {
    static constexpr std::size_t kLongestNumber = 20; // "-9223372036854775808"
    std::array<long long, kLongestNumber> values{};
    std::size_t count = 0;

    const long long* begin() const { return values.data(); }
    const long long* end() const { return values.data() + count; }
};

HeldOrdinals ordinalsHeldAt(std::string_view rest, std::string_view suffix);

} // namespace tidemark::marking
