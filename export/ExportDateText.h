#pragma once

#include "export/ExportOptions.h"
#include "export/ExportTable.h"

#include <string>

namespace tidemark::exporting {

// A date as text under the wizard's data formats: day, month and year in `formats.Order`, joined
// by the date separator, four-digit years while FourDigitYear is on, leading zeros on day and
// month only while LeadingZerosInDate is on.
std::string dateText(const ExportDate& date, const DataFormats& formats);

// Day, month and year joined by `separator` in `order`; dateText and the spreadsheets' date
// number formats share it.
std::string joinDateParts(DateOrder order, const std::string& day, const std::string& month,
                          const std::string& year, const std::string& separator);

} // namespace tidemark::exporting
