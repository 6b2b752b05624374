#pragma once

#include "platform/tables/DatabaseTypes.h"
#include "platform/tables/Field.h"
#include "platform/tables/RecordCursor.h"
#include "platform/tables/Sqlite.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tidemark::db {

class Database;
class TableStore;

// A table component: one table of a database, opened through an index (or in record order when
// no index is set), with a current record. The component name leads the messages of field errors
// ("SE3Table: Field 'X' not found").
//
// Records are read through fieldByName(). A new record is made by append(), fieldByName(..).setAs..
// and post(); close() or cancel() drop a record appended and not yet posted. Moving (first, next,
// findKey) posts a pending record first. Each post is one transaction; startTransaction()/commit()
// group many posts into one. A plain table's posts are committed by SQLite across its three files
// at once; an enciphered table is written back whole (temporary file, flush, rename) after each
// post or commit.
class Table final {
public:
    Table(Database& database, std::string componentName);
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const std::string& componentName() const { return componentName_; }

    // Settings, only while the table is closed (EDatabaseError otherwise).
    void setTableName(std::string name);
    void setIndexName(std::string name);
    // Exclusive: no other table component, in this or another process, may have the table open.
    void setExclusive(bool exclusive);
    void setReadOnly(bool readOnly);
    const std::string& tableName() const { return tableName_; }
    bool exclusive() const { return exclusive_; }

    // Opens the three files and goes to the first record. Fails with EDatabaseError when a file is
    // missing, damaged or locked, or when no password of the session opens an enciphered table.
    void open();
    // Drops an unposted record and any uncommitted transaction.
    void close();
    bool active() const { return store_ != nullptr; }

    // Deletes every record. On a closed table it opens it for the time of the call.
    void emptyTable();

    // Navigation in index order (record order without an index).
    void first();
    void next();
    bool eof() const;
    bool bof() const;
    int recordCount() const;

    // Makes the first record whose index key equals `key` current; false (and no move) when there
    // is none. Needs an index.
    bool findKey(std::string_view key);

    // A field of the current record; a missing field raises "<component>: Field 'X' not found".
    Field fieldByName(std::string_view name);
    const std::vector<FieldDef>& fieldDefs() const;

    void append();
    void post();
    void cancel();

    void startTransaction();
    void commit();
    void rollback();

private:
    [[noreturn]] void fail(const std::string& message) const;
    void requireClosed() const;
    void requireActive() const;
    void requireWritable() const;
    void browseMode();
    void ensureOrder();
    void loadCurrent();
    // Keeps the current record's values without the cursor, before anything that writes.
    void holdCurrent();
    long long insertRecord();
    // The SQL is made only when the statement is first prepared: making it costs as much as
    // reading a record.
    sqlite::Statement& statement(std::optional<sqlite::Statement>& cached,
                                 const std::function<std::string()>& sql);
    void dropStatements();
    void persistUnlessInTransaction();

    Database* database_;
    std::string componentName_;
    std::string tableName_;
    std::string indexName_;
    bool exclusive_ = false;
    bool readOnly_ = false;

    std::unique_ptr<TableStore> store_;
    const IndexDef* index_ = nullptr;
    std::vector<long long> order_;  // record numbers in index order
    std::vector<std::string> keys_; // the index key of each of order_, for findKey
    bool orderValid_ = false;
    long long currentRecNo_ = 0; // 0: no current record (empty table)
    std::size_t position_ = 0;   // of currentRecNo_ in order_
    bool eof_ = true;
    bool bof_ = true;
    bool appending_ = false;
    bool inTransaction_ = false;
    RecordBuffer current_;
    // Prepared once per open: preparing costs far more than running for a single record.
    std::optional<RecordCursor> cursor_;
    std::optional<sqlite::Statement> insertRecord_;
    std::optional<sqlite::Statement> insertKey_;
    std::optional<sqlite::Statement> insertMemo_;
};

} // namespace tidemark::db
