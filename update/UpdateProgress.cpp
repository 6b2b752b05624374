/*
 * Converts bytes read into a whole percentage; for example, 150 of 200 gives 75, and 300 of 200 is
 * clamped to 100.
 */
#include "UpdateProgress.h"

#include <algorithm>

namespace tidemark::update {

int progressPosition(long long bytesRead, int transferSize) {
    if (transferSize <= 0)
        return 0;
    const double percent =
        static_cast<double>(bytesRead) / static_cast<double>(transferSize) * 100.0;
    return static_cast<int>(std::clamp(percent, 0.0, 100.0));
}

} // namespace tidemark::update
