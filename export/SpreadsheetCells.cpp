/*
 * Shared worksheet checks for the spreadsheet writers. Each one fails the export through
 * failExport with the format's name and a message naming the limit or the cell. Sizes come from
 * the caller's SheetLimits; the value check takes no limits, so its number and date ranges are the
 * same for every format that uses it.
 */
#include "export/SpreadsheetCells.h"

#include "export/CalendarDays.h"
#include "export/ExactNumber.h"
#include "export/ExportFailure.h"

namespace tidemark::exporting {

void checkSheetSize(const ExportTable& table, bool titles, const SheetLimits& limits,
                    const std::string& format) {
    if (table.columns.size() > limits.maxColumns)
        failExport(format,
                   "a worksheet holds at most " + std::to_string(limits.maxColumns) + " columns");
    // The title row takes one of the worksheet's rows, so with titles on, a table of exactly
    // maxRows data rows is refused.
    if (table.rows.size() + (titles ? 1 : 0) > limits.maxRows)
        failExport(format, "a worksheet holds at most " + std::to_string(limits.maxRows) + " rows");
}

const ExportValue& checkedSheetValue(const ExportTable& table, std::size_t row, std::size_t column,
                                     const std::string& format) {
    const ExportValue& value = checkedValue(table, row, column, format);
    // Text values pass unchecked here; their length is checked by checkSheetText.
    if (const auto* number = std::get_if<std::int64_t>(&value); number && !isExactInDouble(*number))
        failExport(format, "the number of " + cellName(table.columns[column], row) +
                               " has more digits than a number cell holds exactly");
    if (const auto* date = std::get_if<ExportDate>(&value); date && !hasSpreadsheetSerial(*date))
        failExport(format, "the date of " + cellName(table.columns[column], row) +
                               " lies outside the years 1900 to 9999 a cell holds");
    return value;
}

void checkSheetText(std::size_t length, const SheetLimits& limits, const std::string& where,
                    const std::string& format) {
    if (length > limits.maxText)
        failExport(format, where + " is longer than the " + std::to_string(limits.maxText) +
                               " characters " + limits.textHolder + " holds");
}

} // namespace tidemark::exporting
