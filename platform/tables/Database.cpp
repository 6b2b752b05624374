/*
 * Keeps a database's folder and connected flag, and builds its query connection on first request.
 * queryConnection() calls connect() first, so a missing folder fails before any QueryConnection is
 * made; disconnect() destroys that connection, and the next request builds a fresh one.
 */
#include "platform/tables/Database.h"

#include "platform/Exceptions.h"
#include "platform/tables/QueryConnection.h"

namespace tidemark::db {

Database::Database(Session& session) : session_(&session) {}

Database::~Database() = default;

void Database::setDirectory(const std::filesystem::path& directory) {
    if (connected_)
        throw EDatabaseError("Cannot change the directory of a connected database");
    directory_ = directory;
}

void Database::connect() {
    if (connected_)
        return;
    // With an error_code, is_directory does not throw; a path it cannot examine counts as no
    // folder and gives the same EDatabaseError.
    std::error_code error;
    if (directory_.empty() || !std::filesystem::is_directory(directory_, error))
        throw EDatabaseError("The database directory '" + directory_.string() + "' does not exist");
    connected_ = true;
}

void Database::disconnect() {
    queries_.reset();
    connected_ = false;
}

std::filesystem::path Database::filePath(const std::string& tableName,
                                         const char* extension) const {
    return directory_ / (tableName + extension);
}

QueryConnection& Database::queryConnection() {
    connect();
    if (!queries_)
        queries_ = std::make_unique<QueryConnection>(*session_, directory_);
    return *queries_;
}

} // namespace tidemark::db
