#pragma once

#include "export/ExportOptions.h"

#include <string_view>

namespace tidemark::exporting {

// Gives the wizard's data formats the date layout of a short date format (d, M, y letters): the
// first character that is not an ASCII letter becomes the date separator (kept when there is
// none), four "y" in all switch the four-digit year on (nothing switches it off), and the first
// positions of d, m and y set the date order.
void SetExportDateFormats(DataFormats& formats, std::string_view shortDateFormat);

} // namespace tidemark::exporting
