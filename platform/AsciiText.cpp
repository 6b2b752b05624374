/*
 * Case and blank helpers that touch only the ASCII letters, spaces and tabs. Every other byte
 * passes through unchanged, so UTF-8 sequences stay intact.
 */
#include "platform/AsciiText.h"

#include <algorithm>

namespace tidemark::ascii {

char lowerCased(char c) {
    // Moves by the fixed distance between the two ASCII letter ranges: 'G' (71) becomes 71 - 65 +
    // 97 = 103, which is 'g'.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerCased(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = lowerCased(c);
    return result;
}

std::string upperCased(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return result;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    // std::ranges::equal also compares the sizes, so texts of different lengths are never equal.
    return std::ranges::equal(a, b, [](char x, char y) { return lowerCased(x) == lowerCased(y); });
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmedBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace tidemark::ascii
