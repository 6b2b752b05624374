#pragma once

#include "engine/pages/MarkerShape.h"

#include <string>
#include <string_view>

namespace tidemark::marking {

// Marks results with a marker that holds "*" or "~" next to other characters, and no line feed,
// exactly as the literal marking on the changing page does (markStepwise), in time linear in the
// page but for sorting the places a numbered marker stands.
//
// Why this works: the first occurrence of such a marker in the changing page never reaches into a
// separator's line feed, and right after a separator is inserted in front of it, it stands just
// behind that separator. So each step replaces the marker's first occurrence by a separator; an
// occurrence lies either in the page's own text between two separators, or begins with the last
// characters of a separator and runs on into the page's text behind it.
std::string markStarred(std::string_view page, const MarkerShape& shape, long long ordinal,
                        bool tagFirst);

} // namespace tidemark::marking
