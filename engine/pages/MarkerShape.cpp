/*
 * Splits a result-marker template at its "~*~*" delimiters into a prefix, a number flag and a
 * suffix, and rebuilds an ordinal's marker from those parts.
 */
#include "engine/pages/MarkerShape.h"

#include "engine/text/Text.h"

#include <algorithm>

namespace tidemark::marking {

namespace {

constexpr std::string_view delimiter = "~*~*";
constexpr std::string_view noNumberFlag = "false";

} // namespace

std::string MarkerShape::markerFor(long long ordinal) const {
    std::string marker = prefix;
    if (numbered)
        marker += std::to_string(ordinal);
    return marker += suffix;
}

MarkerShape shapeOf(std::string_view markerTemplate) {
    const std::size_t open = text::firstPos(delimiter, markerTemplate);
    MarkerShape shape;
    if (open > 1)
        shape.prefix = markerTemplate.substr(0, open - 1);
    // firstPos is 1-based, so open + 3 skips the four-character delimiter. For example,
    // "ab~*~*x~*~*cd" gives prefix "ab", rest "x~*~*cd" and suffix "cd", and markerFor(7) then
    // gives "ab7cd".
    const std::string_view rest = markerTemplate.substr(std::min(open + 3, markerTemplate.size()));
    shape.numbered = !rest.starts_with(noNumberFlag);
    const std::size_t close = text::firstPos(delimiter, rest);
    shape.suffix = rest.substr(std::min(close + 3, rest.size()));
    return shape;
}

} // namespace tidemark::marking
