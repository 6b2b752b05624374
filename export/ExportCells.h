#pragma once

#include "export/ExportOptions.h"
#include "export/ExportTable.h"

#include <string>
#include <string_view>

// What the text-family writers share: a value as the text a user reads, and text made safe for
// formats that must be valid UTF-8.
namespace tidemark::exporting {

// Text as it is, an integer in decimal, a date under the data formats, an empty field as "".
std::string cellText(const ExportValue& value, const DataFormats& formats);
void appendCellText(std::string& out, const ExportValue& value, const DataFormats& formats);

bool isEmptyValue(const ExportValue& value);
bool isIntegerValue(const ExportValue& value);

// `text` as valid UTF-8: well-formed sequences stay, every other byte is read as a Windows-1252
// character (pages in older encodings reach the results as they were sent); see toUtf8.
std::string validUtf8(std::string_view text);
bool isValidUtf8(std::string_view text);

// Appends the value's text as valid UTF-8 (see validUtf8) to `out`.
void appendUtf8CellText(std::string& out, const ExportValue& value, const DataFormats& formats);

// Text for a format that keeps each value on one line: `doubled` is written twice (the format's
// quote or field end), and CR, LF and NUL, which would end the line, become blanks.
void appendOneLine(std::string& out, std::string_view text, char doubled);

// Every text that goes into a file, through one function, so the readers see the same text as the
// user: validUtf8 when needed, else the text unchanged.
std::string utf8CellText(const ExportValue& value, const DataFormats& formats);

} // namespace tidemark::exporting
