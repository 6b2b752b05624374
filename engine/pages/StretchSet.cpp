#include "engine/pages/StretchSet.h"

#include <algorithm>
#include <iterator>

namespace tidemark::marking {

StretchSet::const_iterator StretchSet::firstFrom(std::size_t start) const {
    return std::lower_bound(
        stretches_.begin(), stretches_.end(), start,
        [](const Stretch& stretch, std::size_t at) { return stretch.start < at; });
}

bool StretchSet::isFree(std::size_t start, std::size_t end) const {
    const auto next = firstFrom(start);
    if (next != stretches_.end() && next->start < end)
        return false;
    return next == stretches_.begin() || std::prev(next)->end <= start;
}

void StretchSet::add(const Stretch& stretch) {
    if (stretches_.empty() || stretches_.back().start < stretch.start)
        stretches_.push_back(stretch);
    else
        stretches_.insert(firstFrom(stretch.start), stretch);
}

} // namespace tidemark::marking
