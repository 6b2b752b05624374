#pragma once

#include "platform/tables/DatabaseTypes.h"
#include "platform/tables/Field.h"
#include "platform/tables/Sqlite.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tidemark::db {

// The statements a table component reads its current record from. One runs through the records
// in index order (record order without an index) from any record on, so a walk steps one
// statement instead of looking each record up; another reads one record by its number, for a
// jump. The statements select only the fields that were asked for on the record before (memos
// looked up in the .BLB file within the same step): a walk that reads one field of each record
// makes SQLite take out one.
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

    // A field of the record the cursor stands on; NULL when it stands nowhere.
    Value read(std::size_t field) override;

private:
    static constexpr std::size_t nowhere = static_cast<std::size_t>(-1);
    // Readers that keep changing what they read get statements over every field after this many
    // changes, so that a pattern of reads never costs a preparation per record.
    static constexpr int maxNarrowings = 8;

    void select(std::vector<bool> shown);
    void narrowToAsked();
    void forgetAsked();
    void widen();
    bool onRecord(sqlite::Statement& statement, long long recNo);
    bool search(sqlite::Statement& statement, const std::string& key, long long recNo);

    sqlite::Connection* connection_;
    std::vector<FieldDef> fields_;
    std::string indexName_; // empty without an index
    std::optional<sqlite::Statement> walk_;
    std::optional<sqlite::Statement> record_;
    sqlite::Statement* row_ = nullptr; // walk_ or record_, standing on the record
    std::vector<bool> shown_;          // the fields the statements select
    std::size_t shownCount_ = 0;
    // The fields read since the cursor came on the record: those marked with the number
    // of the current record's visit, so that a move forgets them without touching each.
    std::vector<unsigned> askedOn_;
    unsigned visit_ = 1;
    std::size_t askedCount_ = 0;
    int narrowings_ = 0;
    std::vector<int> columnOf_; // each field's column in the statements, -1 when not selected
    std::size_t position_ = nowhere;
    long long recNo_ = 0;
};

} // namespace tidemark::db
