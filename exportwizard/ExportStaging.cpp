/*
 * Moves search results through a database table on their way to an export writer. FillStagingTable
 * empties the table and appends one typed record per grid row inside a transaction.
 * ReadStagingTable later walks the open table and builds the writer's rows from the columns asked
 * for. The two helpers convert dates between the calendar form parsed from the grid, the table's
 * millisecond time point and the export's year-month-day triple.
 */
#include "exportwizard/ExportStaging.h"

#include "engine/text/DateConversion.h"
#include "platform/Conversion.h"
#include "platform/tables/Table.h"

#include <chrono>

namespace tidemark {

namespace {

using exporting::ConvertLinkCell;
using exporting::LinkColumn;

// Midnight of the civil date plus hour, minute and second, cast to milliseconds; no sub-second
// part is carried.
db::DateTime toDateTime(const CivilDateTime& value) {
    using namespace std::chrono;
    const sys_days day = year_month_day{year{value.date.year}, month{unsigned(value.date.month)},
                                        std::chrono::day{unsigned(value.date.day)}};
    return time_point_cast<milliseconds>(day + hours{value.hour} + minutes{value.minute} +
                                         seconds{value.second});
}

exporting::ExportDate toExportDate(db::DateTime value) {
    using namespace std::chrono;
    // floor rounds toward the past, so a time before the epoch still lands on its own day and not
    // the next; the time of day is dropped.
    const year_month_day date{floor<days>(value)};
    return exporting::ExportDate{int(date.year()), int(unsigned(date.month())),
                                 int(unsigned(date.day()))};
}

void appendRow(db::Table& table, const ResultsModel& grid, int r, exporting::ExportKind kind,
               std::string_view shortDateFormat) {
    // Grid columns are fixed by position: 0 date, 1 rank, 2 page, 3 to 5 the link cells. A
    // conversion that throws leaves this appended record unposted.
    table.append();
    table.fieldByName("xDate").setAsDateTime(
        toDateTime(StrToDateTime(grid.cell(0, r), shortDateFormat)));
    table.fieldByName("Rank").setAsInteger(StrToInt(grid.cell(1, r)));
    table.fieldByName("Page").setAsInteger(StrToInt(grid.cell(2, r)));
    table.fieldByName("URL").setAsString(ConvertLinkCell(grid.cell(3, r), kind, LinkColumn::URL));
    table.fieldByName("SearchTerm")
        .setAsString(ConvertLinkCell(grid.cell(4, r), kind, LinkColumn::SearchTerm));
    table.fieldByName("SearchEngine")
        .setAsString(ConvertLinkCell(grid.cell(5, r), kind, LinkColumn::SearchEngine));
    table.post();
}

} // namespace

void FillStagingTable(db::Table& table, const ResultsModel& grid, exporting::ExportKind kind,
                      std::string_view shortDateFormat) {
    // Exclusive access is held only while emptying; the table is then opened for appending.
    table.setExclusive(true);
    table.emptyTable();
    table.setExclusive(false);
    table.open();
    // The posts go to the disk together at the end; a failing row still keeps those before it.
    try {
        table.startTransaction();
        // Row 0 is skipped; data rows start at 1.
        for (int r = 1; r < grid.rowCount(); ++r)
            appendRow(table, grid, r, kind, shortDateFormat);
        table.commit();
    } catch (...) {
        try {
            // cancel drops the unposted record and commit keeps those already posted. Errors here
            // are swallowed, so the exception rethrown is the original one.
            table.cancel();
            table.commit();
        } catch (...) {
        }
        table.close();
        throw;
    }
}

exporting::ExportTable ReadStagingTable(db::Table& table,
                                        const std::vector<exporting::ExportColumn>& columns) {
    exporting::ExportTable result;
    result.columns = columns;
    // A negative count is clamped to zero so the size_t cast cannot wrap.
    result.rows.reserve(static_cast<std::size_t>(std::max(0, table.recordCount())));
    for (table.first(); !table.eof(); table.next()) {
        exporting::ExportRow& row = result.rows.emplace_back();
        row.reserve(columns.size());
        for (const exporting::ExportColumn& column : columns) {
            const db::Field field = table.fieldByName(column.field);
            // Null takes precedence over the column kind; kinds other than Date and Integer are
            // read as text.
            if (field.isNull())
                row.emplace_back(std::monostate{});
            else if (column.kind == exporting::ColumnKind::Date)
                row.emplace_back(toExportDate(field.asDateTime()));
            else if (column.kind == exporting::ColumnKind::Integer)
                row.emplace_back(std::int64_t{field.asInteger()});
            else
                row.emplace_back(field.asString());
        }
    }
    return result;
}

} // namespace tidemark
