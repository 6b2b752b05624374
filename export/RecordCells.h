#pragma once

#include "export/ExportTable.h"
#include "platform/Exceptions.h"

#include <cstddef>
#include <string>

// What a record of the Paradox, dBase and SPSS formats holds, checked in one place so that each
// of them refuses a table it cannot hold in its own words, and the words live together.
namespace tidemark::exporting {

// The numbers a format's integer fields hold.
enum class RecordNumbers {
    Digits,      // any, written as digits; the field's width is checked with checkFieldWidth
    LongInteger, // a signed 32-bit integer whose lowest value marks an empty field
    ExactDouble  // a double that holds the integer exactly
};

// The dates a format's date fields hold.
enum class RecordDates {
    Calendar, // any date of the calendar
    Gregorian // a date of the calendar from the start of the Gregorian calendar on
};

struct RecordLimits {
    std::size_t maxFields; // 0 when the format sets no limit
    RecordNumbers numbers;
    RecordDates dates;
};

// Fails the export when the table has more columns than a record holds fields.
void checkFieldCount(const ExportTable& table, const RecordLimits& limits,
                     const std::string& format);

// The cell's value, of its column's kind or empty; fails the export for a text that holds a NUL
// character and for a number or date the format's fields do not hold.
const ExportValue& checkedRecordValue(const ExportTable& table, std::size_t row, std::size_t column,
                                      const RecordLimits& limits, const std::string& format);

// Calls `check(row, column)` for every cell, row by row as the table lies in memory. When a check
// fails, the cells are checked again column by column, so that the export fails on the first cell
// in column order that the format cannot hold, the one its message has always named.
template <class Check> void checkEachCell(const ExportTable& table, Check check) {
    try {
        for (std::size_t r = 0; r < table.rows.size(); ++r)
            for (std::size_t c = 0; c < table.columns.size(); ++c)
                check(r, c);
    } catch (const Exception&) {
        for (std::size_t c = 0; c < table.columns.size(); ++c)
            for (std::size_t r = 0; r < table.rows.size(); ++r)
                check(r, c);
        throw;
    }
}

// Fails the export when a value written as `needed` characters is wider than a field's `limit`
// (dBase).
void checkFieldWidth(int needed, int limit, const ExportColumn& column, std::size_t row,
                     const std::string& format);

// Fails the export when a text of `length` characters is longer than an alpha field holds
// (Paradox).
void checkAlphaLength(std::size_t length, std::size_t limit, const ExportColumn& column,
                      std::size_t row, const std::string& format);

// Fails the export when the longest text of a column, `width` bytes, is longer than a string
// variable holds (SPSS).
void checkStringWidth(std::size_t width, std::size_t limit, const ExportColumn& column,
                      const std::string& format);

} // namespace tidemark::exporting
