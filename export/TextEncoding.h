#pragma once

#include <string>
#include <string_view>

// The program's 8-bit text is UTF-8; formats store UTF-16 or the Windows-1252 code page.
namespace tidemark::exporting {

// Bytes that are not UTF-8 are taken as Windows-1252 characters, so no text is refused.
std::u32string decodeText(std::string_view text);
std::u16string toUtf16(std::string_view text);
// Characters that Windows-1252 lacks become "?".
std::string toWindows1252(std::string_view text);
// The length of toWindows1252(text), without making it.
std::size_t windows1252Length(std::string_view text);
// Appends one character as UTF-8.
void appendUtf8(std::string& out, char32_t c);
// The DOS code page 437 that Lotus 1-2-3 and Quattro Pro files are read in; "?" as above.
std::string toCodePage437(std::string_view text);
// The text as valid UTF-8 (after the same reading as decodeText).
std::string toUtf8(std::string_view text);
std::size_t characterCount(std::string_view text);

} // namespace tidemark::exporting
