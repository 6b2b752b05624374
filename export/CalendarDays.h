#pragma once

#include "export/ExportTable.h"

#include <cstdint>

// Dates as the day numbers the binary formats store.
namespace tidemark::exporting {

// True for a real day of the proleptic Gregorian calendar in the years 1 to 9999.
bool isCalendarDate(const ExportDate& date);

// Days from 1970-01-01 (negative before it).
std::int64_t daysSince1970(const ExportDate& date);

// 14 October 1582, the eve of the Gregorian calendar, in days from 1970-01-01: SPSS counts its
// dates from it and holds none before.
std::int64_t gregorianEpoch();

// The serial number Excel and Lotus 1-2-3 give the day: 1 is 1900-01-01 and 60 the 29 February
// 1900 that they count although it never was. Only dates from 1900-01-01 to 9999-12-31 have one.
bool hasSpreadsheetSerial(const ExportDate& date);
std::int64_t spreadsheetSerial(const ExportDate& date);

} // namespace tidemark::exporting
