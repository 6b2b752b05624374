#pragma once

#include "export/ExportTable.h"

#include <cstddef>
#include <string>

// What a worksheet of the Excel, XLS and Lotus formats holds, checked in one place so that each of
// them refuses the same tables with the same words.
namespace tidemark::exporting {

// The size of one format's worksheet and the longest text one of its cells holds, counted in the
// characters the format stores.
struct SheetLimits {
    std::size_t maxColumns;
    std::size_t maxRows;
    std::size_t maxText;
    const char* textHolder; // what holds the text in the messages: "a cell", "a label"
};

// Fails the export when the table, with its title row while titles are written, needs more
// columns or rows than the worksheet holds.
void checkSheetSize(const ExportTable& table, bool titles, const SheetLimits& limits,
                    const std::string& format);

// The cell's value, of its column's kind or empty; fails the export for an integer that a number
// cell (a double) does not hold exactly and for a date outside the years a date cell holds.
const ExportValue& checkedSheetValue(const ExportTable& table, std::size_t row, std::size_t column,
                                     const std::string& format);

// Fails the export when a text of `length` characters is longer than a cell holds; `where` names
// the text ("the text of ..." or "a column title").
void checkSheetText(std::size_t length, const SheetLimits& limits, const std::string& where,
                    const std::string& format);

} // namespace tidemark::exporting
