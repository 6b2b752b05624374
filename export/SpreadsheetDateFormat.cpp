#include "export/SpreadsheetDateFormat.h"

#include "export/ExportDateText.h"

namespace tidemark::exporting {

std::string spreadsheetDateFormat(const DataFormats& formats) {
    const std::string d = formats.LeadingZerosInDate ? "dd" : "d";
    const std::string m = formats.LeadingZerosInDate ? "mm" : "m";
    const std::string y = formats.FourDigitYear ? "yyyy" : "yy";
    const char separator = formats.DateSeparator;
    // These stand for themselves in a number format; anything else is escaped to be literal.
    const std::string plain = "/-. ";
    const std::string s = plain.find(separator) != std::string::npos
                              ? std::string(1, separator)
                              : std::string("\\") + separator;
    return joinDateParts(formats.Order, d, m, y, s);
}

} // namespace tidemark::exporting
