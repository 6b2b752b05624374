#pragma once

#include "platform/tables/Field.h"

#include <string>
#include <string_view>
#include <vector>

namespace tidemark::db {

class Database;

// An SQL query over the tables of a database; every table of its folder is visible under its own
// name (FROM SE3). Values are bound as parameters (?1, ?2 ... or ?), never spliced into the SQL.
// open() runs the query and holds all its rows; the query reads table files as they are on disk
// at that moment.
class Query final {
public:
    explicit Query(Database& database, std::string componentName = "Query");
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void setSQL(std::string sql);
    const std::string& sql() const { return sql_; }

    // Parameters by 1-based number; cleared by clearParams(), kept across open/close.
    void bindText(int number, std::string_view value);
    void bindInteger(int number, long long value);
    void bindNull(int number);
    void clearParams();

    // Runs the SQL; fails with EDatabaseError carrying SQLite's message.
    void open();
    void close();
    bool active() const { return active_; }

    void first();
    void next();
    bool eof() const;
    int recordCount() const;

    Field fieldByName(std::string_view name);

private:
    void loadRow();

    Database* database_;
    std::string componentName_;
    std::string sql_;
    std::vector<Value> params_;
    bool active_ = false;
    std::vector<FieldDef> columns_;
    // The rows one after another, columns_.size() values each.
    std::vector<Value> cells_;
    std::size_t rowCount_ = 0;
    std::size_t position_ = 0;
    RecordBuffer current_;
};

} // namespace tidemark::db
