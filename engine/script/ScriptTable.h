#pragma once

#include "platform/tables/DatabaseTypes.h"

#include <string>

// The script table: one record per search engine.
namespace tidemark::script_table {

inline const std::string tableName = "SE3";
inline const std::string indexName = "SEName";
// The name of the main window's table component, which leads its field errors.
inline const std::string componentName = "SE3Table";

// Every field of SE3 in the table's order, with its kind, and the index SEName on Name.
db::TableDef definition();

} // namespace tidemark::script_table
