#pragma once

#include <cstdint>

namespace tidemark::exporting {

// Whether a double, as spreadsheets and SPSS store every number, holds the integer exactly.
constexpr bool isExactInDouble(std::int64_t value) {
    return value <= (std::int64_t{1} << 53) && value >= -(std::int64_t{1} << 53);
}

} // namespace tidemark::exporting
