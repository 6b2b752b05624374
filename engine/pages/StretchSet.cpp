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

// Characters past the page's end belong to no stretch.
std::vector<bool>::const_iterator StretchSet::coveredAt(std::size_t at) const {
    return covered_.begin() + static_cast<std::ptrdiff_t>(std::min(at, covered_.size()));
}

bool StretchSet::isFree(std::size_t start, std::size_t end) const {
    return std::find(coveredAt(start), coveredAt(end), true) == coveredAt(end);
}

void StretchSet::add(const Stretch& stretch) {
    if (!stretches_.empty() && stretches_.back().start > stretch.start)
        inPageOrder_ = false;
    stretches_.push_back(stretch);
    const std::size_t first = std::min(stretch.start, covered_.size());
    const std::size_t last = std::max(first, std::min(stretch.end, covered_.size()));
    std::fill(covered_.begin() + static_cast<std::ptrdiff_t>(first),
              covered_.begin() + static_cast<std::ptrdiff_t>(last), true);
}

} // namespace tidemark::marking
