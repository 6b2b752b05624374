#pragma once

#include <string>
#include <vector>

// File names as long as a folder entry may be, where the names of our temporaries beside them
// would be longer still.
namespace tidemark::test {

// The longest name of a folder entry (NAME_MAX on Linux file systems).
inline constexpr std::size_t longestName = 255;

// One name of each length from 236 to 255 bytes, ending in `ending`, made of `letter` (one
// character, of one to four bytes in UTF-8) after a few ASCII letters that bring it to its length,
// so that a cut at any fixed place falls inside a character for some of the lengths.
std::vector<std::string> longNames(const std::string& letter, const std::string& ending);

// The letters longNames is tried with: ASCII, and characters of two, three and four bytes.
const std::vector<std::string>& longNameLetters();

// Whether `text` is whole UTF-8: no character cut short.
bool isWholeUtf8(const std::string& text);

} // namespace tidemark::test
