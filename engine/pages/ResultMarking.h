#pragma once

#include "engine/pages/MarkerShape.h"

#include <string>
#include <string_view>

// The marking of result starts inside a cleaned page; used by SplitPageIntoChunks.
namespace tidemark::marking {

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
