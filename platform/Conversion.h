#pragma once

#include <string_view>

// The class library's text-to-value rules that settings are read with.
namespace tidemark {

// Text to a signed 32-bit integer. Leading spaces are skipped; then either an optional sign and
// decimal digits within the signed 32-bit range, or a hexadecimal number led by "$", "x", "X",
// "0x" or "0X" (no sign, at most eight significant digits, taken as the 32-bit pattern). Nothing
// may follow. Anything else, the empty text included, raises
// EConvertError("'<text>' is not a valid integer value").
int StrToInt(std::string_view text);

// True exactly when the text, upper-cased, is "TRUE": no blanks, no other spellings.
bool IsTrueText(std::string_view text);

} // namespace tidemark
