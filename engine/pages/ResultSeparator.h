#pragma once

#include <string_view>

namespace tidemark {

// The 13 characters that start every result chunk.
inline constexpr std::string_view ResultSeparator = "*~*~*~*~*~*~*";
// What is inserted in front of each result: a line feed, so that every chunk is one line, and the
// separator.
inline constexpr std::string_view InsertedSeparator = "\n*~*~*~*~*~*~*";

} // namespace tidemark
