#pragma once

#include "export/ExportTable.h"

#include <cstddef>
#include <string>

namespace tidemark::exporting {

// Raises the error a writer gives when the table does not fit its format or the file cannot be
// made: "Cannot export to <format>: <reason>. Nothing was written."
[[noreturn]] void failExport(const std::string& format, const std::string& reason);

// Names one cell in those messages: "Search Term" in row 3 (rows counted from 1).
std::string cellName(const ExportColumn& column, std::size_t row);

// The cell's value when it is of the column's kind or empty; anything else fails the export, as
// a database field of one type cannot hold a value of another.
const ExportValue& checkedValue(const ExportTable& table, std::size_t row, std::size_t column,
                                const std::string& format);

// Fails the export when the text of a cell holds a NUL character, which formats written through
// C strings would silently cut the text at.
void checkNoNul(const std::string& text, const ExportColumn& column, std::size_t row,
                const std::string& format);
// The same for a text that `where` names ("a column title").
void checkNoNul(const std::string& text, const std::string& where, const std::string& format);

} // namespace tidemark::exporting
