#pragma once

#include <string>
#include <string_view>

// The letter and blank rules every text format of the program shares: only A-Z and a-z have a
// case, and blanks are spaces and tabs. Bytes beyond ASCII (UTF-8, NUL) are left as they are.
namespace tidemark::ascii {

char lowerCased(char c);
std::string lowerCased(std::string_view text);
std::string upperCased(std::string_view text);
// Equal when A-Z and a-z are taken as the same letters.
bool sameIgnoringCase(std::string_view a, std::string_view b);

bool isBlank(char c);
// `text` without the spaces and tabs around it.
std::string_view trimmedBlanks(std::string_view text);

} // namespace tidemark::ascii
