#pragma once

#include <string>
#include <string_view>

// The marking of result starts inside a cleaned page; used by SplitPageIntoChunks.
namespace tidemark::marking {

// A result-marker template taken apart: prefix, whether the ordinal goes in, suffix.
struct MarkerShape {
    std::string prefix;
    bool numbered = true;
    std::string suffix;

    std::string markerFor(long long ordinal) const;
};

// The length of the part of `page` that searching sees: everything in front of its first NUL.
std::size_t searchableLength(std::string_view page);

MarkerShape shapeOf(std::string_view markerTemplate);

// The marking done literally on the changing page: every search starts at the page's first
// character and sees the separators inserted so far. Needs a marker with a character other than
// "*" and "~" to end.
std::string markStepwise(std::string page, const MarkerShape& shape, long long ordinal,
                         bool tagFirst);

// Inserts the separators for the results that `shape` marks from `ordinal` on (and in front of
// the whole page when `tagFirst`), drops the page head in front of the first separator and
// returns the page. `shape` may be absent (no marker found).
std::string markResults(std::string page, const MarkerShape* shape, long long ordinal,
                        bool tagFirst);

} // namespace tidemark::marking
