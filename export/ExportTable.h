#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// What the export wizard writes: the staging table's records as typed values under the wizard's
// columns. Writers read nothing else, so each can be tested on a table made in a few lines.
namespace tidemark::exporting {

enum class ColumnKind { Text, Date, Integer };

struct ExportColumn {
    std::string field; // the staging table's field name, e.g. "xDate"
    std::string title; // the title written above the column, e.g. "Date"
    int width = 10;    // in characters
    ColumnKind kind = ColumnKind::Text;
    bool rightAligned = false;
};

// A calendar date; the staging table's date-times carry no time of day from the grid.
struct ExportDate {
    int year = 1899;
    int month = 12;
    int day = 30;
    friend bool operator==(const ExportDate&, const ExportDate&) = default;
};

// Empty (a NULL field), text, integer or date; the column's kind says which to expect.
using ExportValue = std::variant<std::monostate, std::string, std::int64_t, ExportDate>;
using ExportRow = std::vector<ExportValue>;

struct ExportTable {
    std::vector<ExportColumn> columns;
    std::vector<ExportRow> rows;
};

// The wizard's six columns, in the wizard's order (engine before term).
std::vector<ExportColumn> tidemarkColumns();

} // namespace tidemark::exporting
