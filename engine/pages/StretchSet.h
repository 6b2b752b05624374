#pragma once

#include <cstddef>
#include <cstdint>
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

// The marked stretches of one page; they never overlap, and are read in page order. Which
// characters they cover is kept apart from their order, so that a stretch added in front of the
// others (a page numbering its results backwards) shifts none of them: they are put in page order
// once, when first read after such an add.
class StretchSet final {
public:
    using const_iterator = std::vector<Stretch>::const_iterator;

    // For stretches of a page of `pageSize` characters.
    explicit StretchSet(std::size_t pageSize);

    bool empty() const { return stretches_.empty(); }
    std::size_t size() const { return stretches_.size(); }
    const_iterator begin() const;
    const_iterator end() const { return stretches_.end(); }

    // The first stretch that starts at or after `start`.
    const_iterator firstFrom(std::size_t start) const;
    // Whether the characters [start, end), at least one, belong to no stretch.
    bool isFree(std::size_t start, std::size_t end) const;
    // Adds a stretch that overlaps none of those held.
    void add(const Stretch& stretch);

private:
    const std::vector<Stretch>& inPageOrder() const;

    // Sorted on the first read after an add out of page order.
    mutable std::vector<Stretch> stretches_;
    mutable bool inPageOrder_ = true;
    // One bit a character, 64 to a word, so that a stretch is tested and marked a word at a time.
    std::vector<std::uint64_t> covered_;
    std::size_t pageSize_;
};

} // namespace tidemark::marking
