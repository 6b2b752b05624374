#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tidemark::update {

// The lines a status memo shows for one text added as its last line: the text is cut at CR LF,
// CR or LF, and a text that ends with a line break leaves an empty line after it (a server's
// reply text does).
std::vector<std::string> memoLines(std::string_view added);

} // namespace tidemark::update
