/*
 * Formats a date as text under the data formats and joins the three parts in one of six orders,
 * which the spreadsheet writers share.
 */
#include "export/ExportDateText.h"

#include <cstdio>

namespace tidemark::exporting {

namespace {

std::string number(int value, int digits) {
    char buffer[16];
    // "%0*d" pads to `digits` places with zeros, so 7 with 2 digits gives "07", and 1 digit leaves
    // it as "7".
    std::snprintf(buffer, sizeof buffer, "%0*d", digits, value);
    return buffer;
}

} // namespace

std::string dateText(const ExportDate& date, const DataFormats& formats) {
    const int partDigits = formats.LeadingZerosInDate ? 2 : 1;
    const std::string d = number(date.day, partDigits);
    const std::string m = number(date.month, partDigits);
    const std::string y =
        formats.FourDigitYear ? number(date.year, 4) : number(((date.year % 100) + 100) % 100, 2);
    return joinDateParts(formats.Order, d, m, y, std::string(1, formats.DateSeparator));
}

std::string joinDateParts(DateOrder order, const std::string& d, const std::string& m,
                          const std::string& y, const std::string& s) {
    switch (order) {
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
    // Reached only for a value outside the six enumerators, which then falls back to month, day,
    // year.
    return m + s + d + s + y;
}

} // namespace tidemark::exporting
