#pragma once

#include <string_view>

// Small text rules of HTTP header lines.
namespace tidemark::http {

// `value` without the blanks and tabs around it.
std::string_view trimmedBlanks(std::string_view value);

// Equal when A-Z and a-z are taken as the same letters.
bool sameTextIgnoringCase(std::string_view a, std::string_view b);

} // namespace tidemark::http
