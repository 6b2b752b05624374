#pragma once

#include "platform/tables/TableFiles.h"
#include "tools/tablebuilder/RecordSource.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace tidemark::tablebuilder {

// Writes the table's three files into `folder` holding `records` in their order. The files are
// made in a temporary folder beside them and moved into place only when complete, so a failed
// build leaves the files that were there before.
void buildTable(const std::filesystem::path& folder, const db::TableDef& definition,
                const std::vector<SourceRecord>& records,
                const std::optional<db::Encipherment>& encipherment);

} // namespace tidemark::tablebuilder
