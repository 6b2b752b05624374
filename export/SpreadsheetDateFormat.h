#pragma once

#include "export/ExportOptions.h"

#include <string>

namespace tidemark::exporting {

// The wizard's date layout as a spreadsheet number format: "m/d/yyyy" for the starting formats,
// "dd.mm.yy" with leading zeros, a two-digit year and a "." separator in day-month-year order.
std::string spreadsheetDateFormat(const DataFormats& formats);

} // namespace tidemark::exporting
