#pragma once

#include <cstddef>
#include <set>

namespace tidemark::marking {

// A stretch of the page as fetched that the marking turned into a separator: the marker's
// characters in the page's own text, 0-based, end exclusive. `eaten` counts the characters of
// the separator in front of it that the marker began with (only a marker of "*" or "~" does).
struct Stretch {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t eaten = 0;
};

// Orders stretches, and finds them, by where they start.
struct ByStart {
    using is_transparent = void;
    bool operator()(const Stretch& a, const Stretch& b) const { return a.start < b.start; }
    bool operator()(const Stretch& a, std::size_t b) const { return a.start < b; }
    bool operator()(std::size_t a, const Stretch& b) const { return a < b.start; }
};

// The marked stretches of one page, in page order; they never overlap. Held in a tree rather
// than a sorted array: a page that numbers its results backwards adds every stretch in front of
// the others, and an array would shift all of them each time.
class StretchSet final {
public:
    using const_iterator = std::set<Stretch, ByStart>::const_iterator;

    bool empty() const { return stretches_.empty(); }
    std::size_t size() const { return stretches_.size(); }
    const_iterator begin() const { return stretches_.begin(); }
    const_iterator end() const { return stretches_.end(); }

    // The first stretch that starts at or after `start`.
    const_iterator firstFrom(std::size_t start) const;
    // Whether [start, end) overlaps no stretch.
    bool isFree(std::size_t start, std::size_t end) const;
    // Adds a stretch that overlaps none of those held.
    void add(const Stretch& stretch);

private:
    std::set<Stretch, ByStart> stretches_;
};

} // namespace tidemark::marking
