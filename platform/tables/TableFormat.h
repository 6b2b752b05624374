#pragma once

#include "platform/tables/DatabaseTypes.h"

#include <optional>
#include <string>

// The layout inside a table's three SQLite files.
//   every file: meta(key, value) with format, table, file ("DAT", "IDX" or "BLB") and id (random,
//               the same in the three files of one table);
//   .DAT: fields(ordinal, name, kind) and records(one column per non-memo field; rowid = record
//         number);
//   .IDX: indexes(name, field, case_insensitive) and keys(index_name, key, recno);
//   .BLB: memos(recno, field, content); a NULL memo has no row.
namespace tidemark::db::format {

inline constexpr const char* formatTag = "tidemark-table-1";

std::string kindName(FieldKind kind);
std::optional<FieldKind> kindFromName(const std::string& name);
// Declared SQL type of a records column; query results map it back with kindFromColumnType.
std::string columnType(FieldKind kind);
std::optional<FieldKind> kindFromColumnType(const std::string& type);

// The key an index stores for a field's text: folded to upper case for a case-insensitive index.
std::string indexKey(const std::string& text, bool caseInsensitive);

} // namespace tidemark::db::format
