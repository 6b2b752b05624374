/*
 * Turns column field names into short database field names, failing the export on an empty name or
 * a clash.
 */
#include "export/FieldNames.h"

#include "export/ExportFailure.h"
#include "platform/AsciiText.h"

#include <set>

namespace tidemark::exporting {

std::vector<std::string> shortFieldNames(const std::vector<ExportColumn>& columns,
                                         std::size_t maxLength, const std::string& format) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const ExportColumn& column : columns) {
        // Cut first, then cleaned, so the clash check sees the final name: with maxLength 10,
        // "Order total" and "Order totals" both become "Order_tota". Each byte of a multi-byte
        // character becomes its own "_".
        std::string name = column.field.substr(0, maxLength);
        for (char& c : name) {
            const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                               (c >= '0' && c <= '9') || c == '_';
            if (!plain)
                c = '_';
        }
        if (name.empty())
            failExport(format, "a column has no field name");
        // Compared upper-cased, so "Name" and "NAME" clash.
        if (!seen.insert(ascii::upperCased(name)).second)
            failExport(format, "two fields would both be named \"" + name + "\"");
        names.push_back(name);
    }
    return names;
}

} // namespace tidemark::exporting
