#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace tidemark::http {

// The date of a cookie's Expires attribute, read by the lenient rules browsers share (RFC 6265,
// section 5.1.1): day, month name, year and hh:mm:ss in any order among delimiters, two-digit years
// 70-99 as 19xx and 00-69 as 20xx. Nothing when the text holds no valid date.
std::optional<std::chrono::system_clock::time_point> parseCookieDate(std::string_view text);

} // namespace tidemark::http
