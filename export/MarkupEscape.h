#pragma once

#include <string>
#include <string_view>

namespace tidemark::exporting {

// Text for HTML and XML content and attribute values: & < > " ' as references; CR and LF as
// character references so that they survive line-end normalisation; other control characters,
// which XML 1.0 cannot carry at all, and U+FFFE/U+FFFF as U+FFFD. The text must be valid UTF-8.
std::string escapeMarkup(std::string_view text);
void appendEscapedMarkup(std::string& out, std::string_view text);

} // namespace tidemark::exporting
