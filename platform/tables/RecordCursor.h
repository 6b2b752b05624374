#pragma once

#include "platform/tables/DatabaseTypes.h"
#include "platform/tables/Field.h"
#include "platform/tables/Sqlite.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tidemark::db {

// The statement a table component reads its current record from. It runs through the records in
// index order (record order without an index) from any record on, so a walk steps one statement
// instead of looking each record up, and the fields of the record it stands on are read only when
// they are asked for (memos from the .BLB file, one lookup each).
class RecordCursor final : public ValueSource {
public:
    // `connection` holds the table's files as "main", "idx" and "blb" and outlives the cursor.
    RecordCursor(sqlite::Connection& connection, const TableDef& definition, const IndexDef* index);

    // Stands on record `recNo`, at `position` of the order with the index key `key` (unused
    // without an index): one step when the cursor stood on the position before, else a search.
    // False, standing nowhere, when the record is not where the order says.
    bool moveTo(std::size_t position, const std::string& key, long long recNo);
    // Stands nowhere: a statement left on a row would keep a read lock on a plain table's files.
    void release();

    Value read(std::size_t field) override;

private:
    static constexpr std::size_t nowhere = static_cast<std::size_t>(-1);

    bool onRecord(sqlite::Statement& statement, long long recNo);
    bool search(sqlite::Statement& statement, const std::string& key, long long recNo);

    std::vector<FieldDef> fields_;
    std::string indexName_; // empty without an index
    sqlite::Statement walk_;
    sqlite::Statement record_;
    sqlite::Statement memo_;
    sqlite::Statement* row_ = nullptr; // walk_ or record_, standing on the record
    std::vector<int> columnOf_;        // each field's column in walk_, -1 for a memo
    std::size_t position_ = nowhere;
    long long recNo_ = 0;
};

} // namespace tidemark::db
