#pragma once

#include "platform/tables/DatabaseTypes.h"

#include <string>

// The export's staging table: one record per exported result row, in the order appended.
namespace tidemark::export_staging_table {

inline const std::string tableName = "TDExport";

// xDate (date-time), Rank, Page (integers), URL, SearchTerm, SearchEngine (texts); no index.
db::TableDef definition();

} // namespace tidemark::export_staging_table
