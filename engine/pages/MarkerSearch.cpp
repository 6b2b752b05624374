/*
 * Provides the low-level searches that result marking builds on. Searches stop at the page's first
 * NUL byte. findFrom finds the first needle at or after an offset. numberedSites lists where a
 * numbered marker may begin, and ordinalsHeldAt reads which ordinals a place spells out before the
 * suffix.
 */
#include "engine/pages/MarkerSearch.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace tidemark::marking {

std::size_t searchableLength(std::string_view page) {
    const void* nul = std::memchr(page.data(), '\0', page.size());
    return nul == nullptr ? page.size() : static_cast<const char*>(nul) - page.data();
}

std::size_t findFrom(std::string_view haystack, std::string_view needle, std::size_t from) {
    // These guards return npos for an empty needle, a start past the end, or too little text left,
    // before memmem is ever asked.
    if (needle.empty() || from > haystack.size() || haystack.size() - from < needle.size())
        return std::string_view::npos;
    const void* hit =
        memmem(haystack.data() + from, haystack.size() - from, needle.data(), needle.size());
    return hit == nullptr ? std::string_view::npos
                          : static_cast<const char*>(hit) - haystack.data();
}

std::vector<std::size_t> numberedSites(std::string_view searchable, std::string_view prefix) {
    std::vector<std::size_t> sites;
    if (prefix.empty()) {
        for (std::size_t i = 0; i < searchable.size(); ++i)
            if ((searchable[i] >= '0' && searchable[i] <= '9') || searchable[i] == '-')
                sites.push_back(i);
        return sites;
    }
    // Each search restarts one byte past the last hit, so prefix occurrences that overlap are all
    // listed.
    for (std::size_t at = findFrom(searchable, prefix, 0); at != std::string_view::npos;
         at = findFrom(searchable, prefix, at + 1))
        sites.push_back(at);
    return sites;
}

std::size_t decimalLength(long long number) {
    // Counts the sign, then one digit per division by ten. The magnitude is negated in unsigned
    // arithmetic so that LLONG_MIN cannot overflow. For -123, the length goes 2, 3, 4.
    std::size_t length = number < 0 ? 2 : 1;
    for (unsigned long long rest = number < 0 ? 0ULL - static_cast<unsigned long long>(number)
                                              : static_cast<unsigned long long>(number);
         rest >= 10; rest /= 10)
        ++length;
    return length;
}

HeldOrdinals ordinalsHeldAt(std::string_view rest, std::string_view suffix) {
    HeldOrdinals held;
    // Each candidate length adds at most one ordinal, so count stays within the array. With suffix
    // "3" and rest "1233", lengths 2 and 3 are each followed by "3" and yield 12 and 123.
    for (std::size_t length = 1; length <= std::min(rest.size(), HeldOrdinals::kLongestNumber);
         ++length) {
        const char last = rest[length - 1];
        if (!((last >= '0' && last <= '9') || (last == '-' && length == 1)))
            break;
        if (!rest.substr(length).starts_with(suffix))
            continue;
        // Only the number's own spelling matches ("7", never "07", "-07" or "-0").
        const bool negative = rest[0] == '-';
        const std::size_t digits = length - (negative ? 1 : 0);
        if (digits == 0 || (rest[negative ? 1 : 0] == '0' && (negative || digits > 1)))
            continue;
        long long ordinal = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + length, ordinal);
        // A digit run too large for long long makes from_chars fail, so it is skipped.
        if (error == std::errc() && end == rest.data() + length)
            held.values[held.count++] = ordinal;
    }
    return held;
}

} // namespace tidemark::marking
