/*
 * Makes the folder's tables visible to SQL only when a query first names them. Preparation is
 * retried after each "no such table" error, and the missing table's three files are attached and a
 * temporary view is created over them. Tables whose files have a new signature since loading are
 * detached before every preparation, so the next failure loads them again from disk.
 */
#include "platform/tables/QueryConnection.h"

#include "platform/Exceptions.h"
#include "platform/tables/TableFiles.h"

#include <algorithm>

namespace tidemark::db {

namespace {

constexpr std::string_view noSuchTable = "no such table: ";
// A query may name several tables; each missing one costs one more attempt.
constexpr int maxTablesPerQuery = 8;

// ASCII-only comparison that ignores case. Names of different lengths never match, because
// std::equal is given both ends.
bool sameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return (x >= 'a' && x <= 'z' ? x - 32 : x) == (y >= 'a' && y <= 'z' ? y - 32 : y);
    });
}

} // namespace

QueryConnection::QueryConnection(Session& session, std::filesystem::path folder)
    : session_(&session), folder_(std::move(folder)), connection_(sqlite::Connection::inMemory()) {}

sqlite::Statement QueryConnection::prepare(const std::string& sql) {
    // Tables dropped here come back through the retry loop below if the SQL still names them.
    dropStaleTables();
    for (int attempt = 0;; ++attempt) {
        try {
            return connection_.prepare(sql);
        } catch (const EDatabaseError& error) {
            const std::string message = error.what();
            // attempt reaches maxTablesPerQuery only after that many loads, so one query can load
            // at most 8 tables before the error is passed on.
            if (attempt == maxTablesPerQuery || !message.starts_with(noSuchTable))
                throw;
            const std::string name = findTableFiles(message.substr(noSuchTable.size()));
            // The folder has no such table: the original SQLite error is rethrown.
            if (name.empty())
                throw;
            load(name);
        }
    }
}

void QueryConnection::dropStaleTables() {
    for (auto it = loaded_.begin(); it != loaded_.end();) {
        // A changed signature means the files were replaced since loading, so the attached copy is
        // stale.
        if (filesSignature(folder_, it->name) != it->signature) {
            unload(*it);
            it = loaded_.erase(it);
        } else {
            ++it;
        }
    }
}

void QueryConnection::unload(const Loaded& table) {
    // Best effort: a schema that never got attached is simply not there.
    auto quietly = [this](const std::string& sql) {
        try {
            connection_.exec(sql);
        } catch (const EDatabaseError&) {
        }
    };
    // Each step is attempted even if an earlier one failed, so a partly loaded table is still torn
    // down.
    quietly("DROP VIEW IF EXISTS temp." + sqlite::quoteIdentifier(table.name));
    for (const std::string* schema : {&table.schemas.dat, &table.schemas.idx, &table.schemas.blb})
        quietly("DETACH DATABASE " + sqlite::quoteIdentifier(*schema));
}

std::string QueryConnection::findTableFiles(const std::string& name) const {
    if (!isValidName(name))
        return {};
    if (tableFilesExist(folder_, name))
        return name;
    std::error_code error;
    // The error_code overload turns an unreadable folder into no entries rather than an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        const std::string file = entry.path().filename().string();
        // Only an upper-case ".DAT" extension is matched. A query naming "se3" with "SE3.DAT" on
        // disk yields "SE3", and SQLite resolves the view by name regardless of case.
        if (file.size() == name.size() + 4 && file.ends_with(".DAT") &&
            sameName(file.substr(0, name.size()), name))
            return file.substr(0, name.size());
    }
    return {};
}

void QueryConnection::load(const std::string& name) {
    // Schema names are the file names, e.g. "SE3.DAT", "SE3.IDX" and "SE3.BLB".
    Loaded table{name, {name + ".DAT", name + ".IDX", name + ".BLB"}, {}};
    try {
        const AttachedTable attached =
            attachTableFiles(connection_, *session_, folder_, name, table.schemas, true);
        table.signature = attached.signature;
        connection_.exec("CREATE TEMP VIEW " + sqlite::quoteIdentifier(name) + " AS SELECT " +
                         selectList(attached.definition, table.schemas) + " FROM " +
                         sqlite::quoteIdentifier(table.schemas.dat) + ".records d");
    } catch (...) {
        // Attaching or creating the view can fail midway, so whatever got attached is detached
        // before rethrowing. Only a fully loaded table enters loaded_.
        unload(table);
        throw;
    }
    loaded_.push_back(std::move(table));
}

} // namespace tidemark::db
