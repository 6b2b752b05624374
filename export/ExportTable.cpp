/*
 * Lists the wizard's six columns with field, title, width in characters, kind and alignment; only
 * the integer columns Rank and Page are right-aligned.
 */
#include "export/ExportTable.h"

namespace tidemark::exporting {

std::vector<ExportColumn> tidemarkColumns() {
    return {
        {"xDate", "Date", 10, ColumnKind::Date, false},
        {"Rank", "Rank", 8, ColumnKind::Integer, true},
        {"Page", "Page", 8, ColumnKind::Integer, true},
        {"URL", "URL", 64, ColumnKind::Text, false},
        {"SearchEngine", "Search Engine", 30, ColumnKind::Text, false},
        {"SearchTerm", "Search Term", 64, ColumnKind::Text, false},
    };
}

} // namespace tidemark::exporting
