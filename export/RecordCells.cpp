/*
 * Checks, for the record-based formats, that a table fits their fields, and fails the export with
 * a message naming the offending column or cell otherwise. Each public check reads the format's
 * RecordLimits and passes the format name on to failExport. checkedRecordValue dispatches on the
 * value's type to the number and date checks kept local here. The writers call the width and
 * length checks with sizes they have measured themselves.
 */
#include "export/RecordCells.h"

#include "export/CalendarDays.h"
#include "export/ExactNumber.h"
#include "export/ExportFailure.h"

#include <limits>

namespace tidemark::exporting {

namespace {

// Days from 1970 to the first date a Gregorian-limited format holds, computed once during static
// initialisation.
const std::int64_t kGregorianStart = gregorianEpoch();

void checkNumber(std::int64_t number, const RecordLimits& limits, const ExportColumn& column,
                 std::size_t row, const std::string& format) {
    // Only min+1 to max pass, because for a long integer the lowest value marks an empty field:
    // -2147483648 is refused along with anything past 2147483647. Digits fields get no check here;
    // their width is checked by checkFieldWidth.
    if (limits.numbers == RecordNumbers::LongInteger &&
        (number > std::numeric_limits<std::int32_t>::max() ||
         number <= std::numeric_limits<std::int32_t>::min()))
        failExport(format,
                   "the number of " + cellName(column, row) + " does not fit a long integer field");
    if (limits.numbers == RecordNumbers::ExactDouble && !isExactInDouble(number))
        failExport(format, "the number of " + cellName(column, row) + " is too large");
}

void checkDate(const ExportDate& date, const RecordLimits& limits, const ExportColumn& column,
               std::size_t row, const std::string& format) {
    if (limits.dates == RecordDates::Gregorian) {
        // A date that is not a real calendar date gets the same message as one before the start.
        if (!isCalendarDate(date) || daysSince1970(date) < kGregorianStart)
            failExport(format, "the date of " + cellName(column, row) +
                                   " lies before the first date " + format + " holds");
    } else if (!isCalendarDate(date)) {
        failExport(format, "the date of " + cellName(column, row) + " is not a valid date");
    }
}

} // namespace

void checkFieldCount(const ExportTable& table, const RecordLimits& limits,
                     const std::string& format) {
    // A zero maxFields switches the check off.
    if (limits.maxFields > 0 && table.columns.size() > limits.maxFields)
        failExport(format, "a table holds at most " + std::to_string(limits.maxFields) + " fields");
}

const ExportValue& checkedRecordValue(const ExportTable& table, std::size_t row, std::size_t column,
                                      const RecordLimits& limits, const std::string& format) {
    const ExportValue& value = checkedValue(table, row, column, format);
    const ExportColumn& col = table.columns[column];
    // Empty values match none of the branches and come back unchecked.
    if (const auto* text = std::get_if<std::string>(&value))
        checkNoNul(*text, col, row, format);
    else if (const auto* number = std::get_if<std::int64_t>(&value))
        checkNumber(*number, limits, col, row, format);
    else if (const auto* date = std::get_if<ExportDate>(&value))
        checkDate(*date, limits, col, row, format);
    return value;
}

void checkFieldWidth(int needed, int limit, const ExportColumn& column, std::size_t row,
                     const std::string& format) {
    if (needed > limit)
        failExport(format, "the value of " + cellName(column, row) + " needs " +
                               std::to_string(needed) + " characters; a field holds " +
                               std::to_string(limit));
}

void checkAlphaLength(std::size_t length, std::size_t limit, const ExportColumn& column,
                      std::size_t row, const std::string& format) {
    if (length > limit)
        failExport(format, "the text of " + cellName(column, row) + " is longer than the " +
                               std::to_string(limit) + " characters a field holds");
}

void checkStringWidth(std::size_t width, std::size_t limit, const ExportColumn& column,
                      const std::string& format) {
    // Unlike the cell checks, this one names only the column, since the width is the longest text
    // of the whole column.
    if (width > limit)
        failExport(format, "the text of \"" + column.title + "\" is longer than the " +
                               std::to_string(limit) + " bytes a string holds");
}

} // namespace tidemark::exporting
