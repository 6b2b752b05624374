#pragma once

#include "platform/tables/DatabaseTypes.h"
#include "platform/tables/Field.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tidemark::test {

// A record for a fixture table: field name and stored value (text, integer, NULL).
using TestRecord = std::vector<std::pair<std::string, db::Value>>;

// Writes a table's three files into `folder` with the records in order; with a password the table
// is enciphered (with the fast key derivation, to keep tests quick).
void writeTable(const std::filesystem::path& folder, const db::TableDef& definition,
                const std::vector<TestRecord>& records,
                const std::optional<std::string>& password = std::nullopt);

// Every regular file of a folder with its bytes, to show that a failed operation wrote nothing.
using FolderSnapshot = std::vector<std::pair<std::string, std::string>>;
FolderSnapshot snapshot(const std::filesystem::path& folder);

} // namespace tidemark::test
