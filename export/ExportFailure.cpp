/*
 * Builds and throws the single error type of the writers and checks cells against their columns.
 * failExport trims trailing full stops from the reason and wraps it in a fixed sentence.
 * checkedValue tests a row's length and the value's kind against the column before a writer uses
 * the value, naming the cell with cellName. The checkNoNul pair rejects text holding a NUL: the
 * column form builds the cell's name only once a NUL has been found.
 */
#include "export/ExportFailure.h"

#include "platform/Exceptions.h"

#include <string_view>

namespace tidemark::exporting {

void failExport(const std::string& format, const std::string& reason) {
    // Libraries end some of their messages with a full stop of their own.
    std::string_view said = reason;
    // Example: the reason "Disk full.." becomes "Cannot export to Word: Disk full. Nothing was
    // written.".
    while (said.ends_with('.'))
        said.remove_suffix(1);
    throw Exception("Cannot export to " + format + ": " + std::string(said) +
                    ". Nothing was written.");
}

std::string cellName(const ExportColumn& column, std::size_t row) {
    // Rows are counted from 0 in the table and from 1 in messages, so row 0 reads "row 1".
    return "\"" + column.title + "\" in row " + std::to_string(row + 1);
}

const ExportValue& checkedValue(const ExportTable& table, std::size_t row, std::size_t column,
                                const std::string& format) {
    // Precondition: `column` and `row` lie within the table; neither index is checked here.
    const ExportColumn& col = table.columns[column];
    const ExportRow& cells = table.rows[row];
    // A row with fewer values fails; values beyond the column count are never looked at.
    if (column >= cells.size())
        failExport(format, "row " + std::to_string(row + 1) + " has fewer values than columns");
    const ExportValue& value = cells[column];
    // An empty value fits a column of any kind.
    const bool fits =
        std::holds_alternative<std::monostate>(value) ||
        (col.kind == ColumnKind::Text && std::holds_alternative<std::string>(value)) ||
        (col.kind == ColumnKind::Date && std::holds_alternative<ExportDate>(value)) ||
        (col.kind == ColumnKind::Integer && std::holds_alternative<std::int64_t>(value));
    if (!fits)
        failExport(format, "the value of " + cellName(col, row) + " is not of the column's type");
    return value;
}

void checkNoNul(const std::string& text, const ExportColumn& column, std::size_t row,
                const std::string& format) {
    // The cell's name is made only for the message: every cell of a large table passes here.
    if (text.find('\0') != std::string::npos)
        checkNoNul(text, "the text of " + cellName(column, row), format);
}

void checkNoNul(const std::string& text, const std::string& where, const std::string& format) {
    if (text.find('\0') != std::string::npos)
        failExport(format, where + " holds a NUL character the format cannot hold");
}

} // namespace tidemark::exporting
