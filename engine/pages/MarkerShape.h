#pragma once

#include <string>
#include <string_view>

namespace tidemark::marking {

// A result-marker template taken apart: prefix, whether the ordinal goes in, suffix.
struct MarkerShape {
    std::string prefix;
    bool numbered = true;
    std::string suffix;

    std::string markerFor(long long ordinal) const;
};

MarkerShape shapeOf(std::string_view markerTemplate);

} // namespace tidemark::marking
