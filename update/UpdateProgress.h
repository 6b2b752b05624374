#pragma once

namespace tidemark::update {

// The progress bar's position for `bytesRead` of a transfer of `transferSize` bytes: the share in
// percent, truncated toward zero and kept within 0 to 100; 0 when the size is not known (0 or
// less).
int progressPosition(long long bytesRead, int transferSize);

} // namespace tidemark::update
