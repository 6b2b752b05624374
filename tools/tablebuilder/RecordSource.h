#pragma once

#include "platform/tables/DatabaseTypes.h"
#include "platform/tables/Field.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tidemark::tablebuilder {

// One record of the source: the fields it sets, by their names in the table, with values already
// in the stored form (text, integer, 0/1, date-time text). Fields it leaves out stay NULL.
using SourceRecord = std::vector<std::pair<std::string, db::Value>>;

// Reads a JSON source: an array of objects, one per record, keyed by field name. Strings go to
// text, memo and date-time fields ("YYYY-MM-DD HH:MM:SS"), whole numbers to integer fields,
// true/false to boolean fields, null leaves a field NULL. Raises std::runtime_error naming the
// record (1-based) and field of the first value that does not fit the table.
std::vector<SourceRecord> readSource(const std::filesystem::path& path,
                                     const db::TableDef& definition);

} // namespace tidemark::tablebuilder
