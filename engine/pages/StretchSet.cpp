#include "engine/pages/StretchSet.h"

#include <iterator>

namespace tidemark::marking {

StretchSet::const_iterator StretchSet::firstFrom(std::size_t start) const {
    return stretches_.lower_bound(start);
}

bool StretchSet::isFree(std::size_t start, std::size_t end) const {
    const auto next = firstFrom(start);
    if (next != stretches_.end() && next->start < end)
        return false;
    return next == stretches_.begin() || std::prev(next)->end <= start;
}

void StretchSet::add(const Stretch& stretch) {
    // Results are mostly marked in page order, or in its reverse; the hint makes either cheap.
    const auto hint = !stretches_.empty() && stretches_.begin()->start > stretch.start
                          ? stretches_.begin()
                          : stretches_.end();
    stretches_.insert(hint, stretch);
}

} // namespace tidemark::marking
