#pragma once

#include "platform/tables/DatabaseTypes.h"
#include "platform/tables/KeyStrength.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tidemark::db {

struct Encipherment {
    std::string password;
    KeyStrength strength = KeyStrength::Interactive;
};

// Creates the three empty files of a table in `folder`, replacing files of that name. With an
// encipherment each file is sealed with a key derived from the password. Each file is written to a
// temporary name, flushed and renamed into place.
void createTableFiles(const std::filesystem::path& folder, const TableDef& definition,
                      const std::optional<Encipherment>& encipherment = std::nullopt);

// True when the table's .DAT file exists in the folder.
bool tableFilesExist(const std::filesystem::path& folder, const std::string& tableName);

} // namespace tidemark::db
