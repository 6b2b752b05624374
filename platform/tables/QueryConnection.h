#pragma once

#include "platform/tables/Sqlite.h"
#include "platform/tables/TableStore.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tidemark::db {

class Session;

// The SQLite connection behind a database's queries. A table of the folder becomes visible under
// its own name the first time a query names it (a temporary view over its attached files), and is
// loaded again when its files were replaced since.
class QueryConnection final {
public:
    QueryConnection(Session& session, std::filesystem::path folder);

    sqlite::Statement prepare(const std::string& sql);

private:
    struct Loaded {
        std::string name;
        TableSchemas schemas;
        FilesSignature signature;
    };

    void dropStaleTables();
    void unload(const Loaded& table);
    // The table's name as its files spell it, or "" when the folder has no such table.
    std::string findTableFiles(const std::string& name) const;
    void load(const std::string& name);

    Session* session_;
    std::filesystem::path folder_;
    sqlite::Connection connection_;
    std::vector<Loaded> loaded_;
};

} // namespace tidemark::db
