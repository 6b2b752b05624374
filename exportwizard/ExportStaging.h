#pragma once

#include "engine/results/ResultsModel.h"
#include "export/ExportKind.h"
#include "export/ExportTable.h"

#include <string_view>
#include <vector>

namespace tidemark {

namespace db {
class Table;
}

// Copies the grid's result rows into the closed staging table: exclusive access on, empty it,
// exclusive access off, open it, then one record per row from 1 on in the grid's order: the date
// (under the short date format), rank and page as typed values, the three link cells cut down by
// `kind`. A cell that does not convert raises its conversion error; the records posted before it
// stay, the record being appended is dropped and the table is closed again.
void FillStagingTable(db::Table& table, const ResultsModel& grid, exporting::ExportKind kind,
                      std::string_view shortDateFormat);

// Every record of the open staging table, in the order appended, under `columns` (each names a
// field of the table).
exporting::ExportTable ReadStagingTable(db::Table& table,
                                        const std::vector<exporting::ExportColumn>& columns);

} // namespace tidemark
