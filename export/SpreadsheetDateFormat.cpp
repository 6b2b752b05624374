#include "export/SpreadsheetDateFormat.h"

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
    switch (formats.Order) {
    case DateOrder::doMDY:
        return m + s + d + s + y;
    case DateOrder::doDMY:
        return d + s + m + s + y;
    case DateOrder::doYMD:
        return y + s + m + s + d;
    case DateOrder::doYDM:
        return y + s + d + s + m;
    case DateOrder::doDYM:
        return d + s + y + s + m;
    case DateOrder::doMYD:
        return m + s + y + s + d;
    }
    return m + s + d + s + y;
}

} // namespace tidemark::exporting
