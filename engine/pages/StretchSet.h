#pragma once

#include <cstddef>
#include <vector>

namespace tidemark::marking {

// A stretch of the page as fetched that the marking turned into a separator: the marker's
// characters in the page's own text, 0-based, end exclusive. `eaten` counts the characters of
// the separator in front of it that the marker began with (only a marker of "*" or "~" does).
struct Stretch {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t eaten = 0;
};

// The marked stretches of one page, in page order; they never overlap.
class StretchSet final {
public:
    using const_iterator = std::vector<Stretch>::const_iterator;

    bool empty() const { return stretches_.empty(); }
    std::size_t size() const { return stretches_.size(); }
    const_iterator begin() const { return stretches_.begin(); }
    const_iterator end() const { return stretches_.end(); }

    // The first stretch that starts at or after `start`.
    const_iterator firstFrom(std::size_t start) const;
    // Whether [start, end) overlaps no stretch.
    bool isFree(std::size_t start, std::size_t end) const;
    // Results are mostly marked in page order, so a new stretch mostly goes last.
    void add(const Stretch& stretch);

private:
    std::vector<Stretch> stretches_;
};

} // namespace tidemark::marking
