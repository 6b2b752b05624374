#include "engine/pages/StretchSet.h"

#include <algorithm>

namespace tidemark::marking {

StretchSet::StretchSet(std::size_t pageSize) : covered_(pageSize, false) {}

const std::vector<Stretch>& StretchSet::inPageOrder() const {
    if (!inPageOrder_) {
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
    return std::lower_bound(
        stretches.begin(), stretches.end(), start,
        [](const Stretch& stretch, std::size_t at) { return stretch.start < at; });
}

bool StretchSet::isFree(std::size_t start, std::size_t end) const {
    const auto first = covered_.begin() + static_cast<std::ptrdiff_t>(start);
    const auto last = covered_.begin() + static_cast<std::ptrdiff_t>(end);
    return std::find(first, last, true) == last;
}

void StretchSet::add(const Stretch& stretch) {
    if (!stretches_.empty() && stretches_.back().start > stretch.start)
        inPageOrder_ = false;
    stretches_.push_back(stretch);
    std::fill(covered_.begin() + static_cast<std::ptrdiff_t>(stretch.start),
              covered_.begin() + static_cast<std::ptrdiff_t>(stretch.end), true);
}

} // namespace tidemark::marking
