#pragma once

#include "platform/tables/Session.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tidemark::db {

class QueryConnection;

// A database: a folder of tables (NAME.DAT, NAME.IDX and NAME.BLB each) bound to a session.
// Tables and queries of this database find their files in its directory.
class Database final {
public:
    explicit Database(Session& session);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Session& session() const { return *session_; }

    // Only while disconnected (EDatabaseError otherwise).
    void setDirectory(const std::filesystem::path& directory);
    const std::filesystem::path& directory() const { return directory_; }

    // Fails with EDatabaseError when the directory does not exist. Opening a table or a query
    // connects a database that is not connected yet.
    void connect();
    // Drops the queries' view of the tables; table components keep what they have open until
    // they are closed themselves.
    void disconnect();
    bool connected() const { return connected_; }

    // The path of one of a table's files, e.g. filePath("SE3", ".IDX").
    std::filesystem::path filePath(const std::string& tableName, const char* extension) const;

    // Used by Query: the SQLite connection that sees this database's tables.
    QueryConnection& queryConnection();

private:
    Session* session_;
    std::filesystem::path directory_;
    bool connected_ = false;
    std::unique_ptr<QueryConnection> queries_;
};

} // namespace tidemark::db
