/*
 * Keeps the marked stretches of a page in two forms that `add` fills together: a vector in the
 * order of adding, sorted by start only when first read after an add out of page order, and a
 * bitmap with one bit per page character for overlap tests. `isFree` and `add` clip positions to
 * the page size, so characters past the end are never covered.
 */
#include "engine/pages/StretchSet.h"

#include <algorithm>

namespace tidemark::marking {

namespace {

constexpr std::size_t bitsPerWord = 64;

// The bits of characters [first, last) in word `index`, which holds at least one of them.
std::uint64_t bitsWithin(std::size_t index, std::size_t first, std::size_t last) {
    const std::size_t wordStart = index * bitsPerWord;
    const std::size_t from = std::max(first, wordStart) - wordStart;
    const std::size_t to = std::min(last, wordStart + bitsPerWord) - wordStart;
    // When `to` is 64 the mask is built directly, since shifting a 64-bit word by 64 is undefined.
    // Example: index 1, first 70, last 200 gives wordStart 64, from 6, to 64, so bits 6 through
    // 63.
    const std::uint64_t below =
        to == bitsPerWord ? ~std::uint64_t{0} : (std::uint64_t{1} << to) - 1;
    return below & ~((std::uint64_t{1} << from) - 1);
}

} // namespace

StretchSet::StretchSet(std::size_t pageSize)
    : covered_((pageSize + bitsPerWord - 1) / bitsPerWord, 0), pageSize_(pageSize) {}

const std::vector<Stretch>& StretchSet::inPageOrder() const {
    if (!inPageOrder_) {
        // Non-overlapping stretches that cover characters have distinct starts, so an unstable
        // sort still yields one order.
        std::sort(stretches_.begin(), stretches_.end(),
                  [](const Stretch& a, const Stretch& b) { return a.start < b.start; });
        inPageOrder_ = true;
    }
    return stretches_;
}

StretchSet::const_iterator StretchSet::begin() const {
    return inPageOrder().begin();
}

StretchSet::const_iterator StretchSet::firstFrom(std::size_t start) const {
    const std::vector<Stretch>& stretches = inPageOrder();
    // Binary search on start is valid only because `inPageOrder` has just sorted the vector.
    return std::lower_bound(
        stretches.begin(), stretches.end(), start,
        [](const Stretch& stretch, std::size_t at) { return stretch.start < at; });
}

// Characters past the page's end belong to no stretch.
bool StretchSet::isFree(std::size_t start, std::size_t end) const {
    const std::size_t first = std::min(start, pageSize_);
    const std::size_t last = std::min(end, pageSize_);
    if (first >= last)
        return true;
    // Visits only the words holding characters first through last - 1, so the cost follows the
    // stretch length, not the page size.
    for (std::size_t index = first / bitsPerWord; index <= (last - 1) / bitsPerWord; ++index)
        if ((covered_[index] & bitsWithin(index, first, last)) != 0)
            return false;
    return true;
}

void StretchSet::add(const Stretch& stretch) {
    // Adds in increasing start order keep the flag set, so a forward-numbered page is never
    // re-sorted.
    if (!stretches_.empty() && stretches_.back().start > stretch.start)
        inPageOrder_ = false;
    stretches_.push_back(stretch);
    const std::size_t first = std::min(stretch.start, pageSize_);
    const std::size_t last = std::min(stretch.end, pageSize_);
    // A stretch lying wholly past the page end is still listed but sets no bits.
    if (first >= last)
        return;
    for (std::size_t index = first / bitsPerWord; index <= (last - 1) / bitsPerWord; ++index)
        covered_[index] |= bitsWithin(index, first, last);
}

} // namespace tidemark::marking
