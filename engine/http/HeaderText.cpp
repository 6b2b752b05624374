/*
 * Trims spaces and tabs from both ends of a header value, and compares two texts ignoring case
 * through text::lowerCased, checking sizes first so texts of different lengths are never
 * lowercased.
 */
#include "engine/http/HeaderText.h"

#include "engine/text/Text.h"

namespace tidemark::http {

std::string_view trimmedBlanks(std::string_view value) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    return value;
}

bool sameTextIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && text::lowerCased(a) == text::lowerCased(b);
}

} // namespace tidemark::http
