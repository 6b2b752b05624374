#pragma once

#include "platform/tables/DatabaseTypes.h"

#include <filesystem>
#include <string>

namespace tidemark::update {

// Opens the table `expected.name` in `folder` through the table engine, with `password` for an
// enciphered table, and raises EExtractError (with the reason) unless it opens undamaged and holds
// exactly the fields of `expected` (names and kinds, in order) and its indexes. A table of another
// build or another password is refused here before it can replace a working one.
void checkNewTable(const std::filesystem::path& folder, const db::TableDef& expected,
                   const std::string& password);

} // namespace tidemark::update
