#pragma once

#include "engine/results/ResultsModel.h"

#include <string>
#include <string_view>

namespace tidemark {

// The plain text of a cell without HTML, as "Copy wo Tags" puts it on the clipboard. Only a cell
// holding "</" is taken for HTML (Date, Rank and Page stay as they are): "<BR>" and "<HR>" in any
// case become CR LF, a comment "<!--...-->" goes whole (the term and engine cells hide their plain
// text in one, and a ">" typed in a search term must not cut it short), and every other stretch
// from "<" to the next ">" goes.
std::string StripHtmlTags(std::string_view cell);

// The clipboard text of result rows first..last: the six cells of a row joined by TAB, each row
// ending with CR LF when more than one row is copied, and no line end at all for a single row.
// Without tags every cell passes through StripHtmlTags. Rows outside the grid raise
// std::out_of_range.
std::string ClipboardText(const ResultsModel& results, int first, int last, bool withTags);

} // namespace tidemark
