#pragma once

#include "export/ExportOptions.h"
#include "export/ExportTable.h"

#include <string>

namespace tidemark::exporting {

// A date as text under the wizard's data formats: day, month and year in `formats.Order`, joined
// by the date separator, four-digit years while FourDigitYear is on, leading zeros on day and
// month only while LeadingZerosInDate is on.
std::string dateText(const ExportDate& date, const DataFormats& formats);

} // namespace tidemark::exporting
