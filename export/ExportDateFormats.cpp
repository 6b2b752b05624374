/*
 * Reads a short date format string into the separator, four-digit year switch and order of the
 * wizard's DataFormats.
 */
#include "export/ExportDateFormats.h"

#include "engine/text/Text.h"

#include <algorithm>

namespace tidemark::exporting {

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

void SetExportDateFormats(DataFormats& formats, std::string_view shortDateFormat) {
    // Example "dd.MM.yyyy": '.' becomes the separator and the four y switch on FourDigitYear. The
    // first positions d=0, m=3, y=6 give doDMY.
    const auto separator =
        std::find_if_not(shortDateFormat.begin(), shortDateFormat.end(), isAsciiLetter);
    if (separator != shortDateFormat.end())
        formats.DateSeparator = *separator;
    const std::string g = text::lowerCased(shortDateFormat);
    if (std::count(g.begin(), g.end(), 'y') == 4)
        formats.FourDigitYear = true;
    const std::size_t d = text::firstPos("d", g);
    const std::size_t m = text::firstPos("m", g);
    const std::size_t y = text::firstPos("y", g);
    if (d < m && d < y)
        formats.Order = m < y ? DateOrder::doDMY : DateOrder::doDYM;
    else if (m < y)
        formats.Order = d < y ? DateOrder::doMDY : DateOrder::doMYD;
    else
        formats.Order = d < m ? DateOrder::doYDM : DateOrder::doYMD;
}

} // namespace tidemark::exporting
