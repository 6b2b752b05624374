#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace tidemark::net {

// Appends at most `count` bytes to `out`, which `write(where, count)` writes straight into the
// string's spare capacity and counts in its result, without the zero-filling that resizing the
// string first would cost on every read. The string grows by doubling when its capacity is short
// (reserve it for a known length). An exception from `write` leaves `out` as it was and passes on.
std::size_t appendInPlace(std::string& out, std::size_t count,
                          const std::function<std::size_t(char* where, std::size_t count)>& write);

} // namespace tidemark::net
