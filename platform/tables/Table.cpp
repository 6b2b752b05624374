/*
 * Implements the table component over a TableStore whose one connection reaches records in
 * main.records, index keys in idx.keys and memo texts in blb.memos. Moves work on order_, a
 * snapshot of record numbers (with their keys when an index is active) that ensureOrder() loads
 * and that writes mark stale through orderValid_. A RecordCursor then reads the record at a
 * position into current_. Writes run inside atomically() and end in persistUnlessInTransaction(),
 * and holdCurrent() first makes current_ keep its values and releases the cursor.
 */
#include "platform/tables/Table.h"

#include "platform/Exceptions.h"
#include "platform/tables/Database.h"
#include "platform/tables/TableFormat.h"
#include "platform/tables/TableStore.h"

#include <algorithm>

namespace tidemark::db {

namespace {

// Compares byte for byte, folding only ASCII a to z to upper case; lengths must match, so "Name"
// equals "NAME" but not "Name ".
bool sameName(const std::string& a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return (x >= 'a' && x <= 'z' ? x - 32 : x) == (y >= 'a' && y <= 'z' ? y - 32 : y);
    });
}

// Runs `body` inside a savepoint, so that a failure leaves no part of it behind.
template <typename Body> void atomically(sqlite::Connection& db, Body body) {
    // A savepoint opens a transaction of its own when none is active and nests inside one begun by
    // startTransaction(), so the body works in both cases. ROLLBACK TO leaves the savepoint open,
    // hence the RELEASE after it. A failing rollback is ignored so that the body's own exception
    // is the one rethrown.
    db.exec("SAVEPOINT tidemark_write");
    try {
        body();
    } catch (...) {
        try {
            db.exec("ROLLBACK TO tidemark_write; RELEASE tidemark_write");
        } catch (const EDatabaseError&) {
        }
        throw;
    }
    db.exec("RELEASE tidemark_write");
}

} // namespace

Table::Table(Database& database, std::string componentName)
    : database_(&database), componentName_(std::move(componentName)) {}

Table::~Table() {
    close();
}

void Table::fail(const std::string& message) const {
    throw EDatabaseError(componentName_ + ": " + message);
}

void Table::requireClosed() const {
    if (active())
        fail("Cannot perform this operation on an open dataset");
}

void Table::requireActive() const {
    if (!active())
        fail("Cannot perform this operation on a closed dataset");
}

void Table::requireWritable() const {
    requireActive();
    if (readOnly_)
        fail("Cannot modify a read-only dataset");
}

void Table::setTableName(std::string name) {
    requireClosed();
    tableName_ = std::move(name);
}

void Table::setIndexName(std::string name) {
    requireClosed();
    indexName_ = std::move(name);
}

void Table::setExclusive(bool exclusive) {
    requireClosed();
    exclusive_ = exclusive;
}

void Table::setReadOnly(bool readOnly) {
    requireClosed();
    readOnly_ = readOnly;
}

void Table::open() {
    // Store and index are found into locals first, so a missing index throws with store_ still
    // null and the table stays closed.
    if (active())
        return;
    if (!isValidName(tableName_))
        fail("Table name '" + tableName_ + "' is not valid");
    database_->connect();
    auto store = TableStore::open(database_->session(), database_->directory(), tableName_,
                                  readOnly_, exclusive_);
    const IndexDef* index = nullptr;
    if (!indexName_.empty()) {
        for (const IndexDef& candidate : store->definition().indexes)
            if (sameName(candidate.name, indexName_))
                index = &candidate;
        if (index == nullptr)
            fail("Index '" + indexName_ + "' not found");
    }
    store_ = std::move(store);
    index_ = index;
    current_.setFields(store_->definition().fields);
    orderValid_ = false;
    first();
}

void Table::close() {
    if (!active())
        return;
    // The unposted record is dropped, never posted; an open transaction is rolled back with its
    // error ignored, since close() also runs from the destructor.
    appending_ = false;
    dropStatements();
    if (inTransaction_) {
        try {
            store_->connection().exec("ROLLBACK");
        } catch (const EDatabaseError&) {
        }
        inTransaction_ = false;
    }
    store_.reset();
    index_ = nullptr;
    order_.clear();
    keys_.clear();
    orderValid_ = false;
    currentRecNo_ = 0;
    eof_ = bof_ = true;
    current_ = {};
}

void Table::dropStatements() {
    current_.clear();
    cursor_.reset();
    insertRecord_.reset();
    insertKey_.reset();
    insertMemo_.reset();
}

sqlite::Statement& Table::statement(std::optional<sqlite::Statement>& cached,
                                    const std::function<std::string()>& sql) {
    if (!cached)
        cached.emplace(store_->connection().prepare(sql()));
    return *cached;
}

const std::vector<FieldDef>& Table::fieldDefs() const {
    requireActive();
    return store_->definition().fields;
}

void Table::ensureOrder() {
    if (orderValid_)
        return;
    // Positions in the order change: the cursor's no longer hold.
    holdCurrent();
    auto& db = store_->connection();
    // With an index, records come sorted by key and then record number, so equal keys keep their
    // numbers' order; without one, they come in rowid order.
    auto query = index_ != nullptr
                     ? db.prepare("SELECT recno, key FROM idx.keys WHERE index_name = "
                                  "?1 ORDER BY key, recno")
                     : db.prepare("SELECT rowid FROM main.records ORDER BY rowid");
    if (index_ != nullptr)
        query.bindText(1, index_->name);
    order_.clear();
    keys_.clear();
    while (query.step()) {
        order_.push_back(query.columnInteger(0));
        if (index_ != nullptr)
            keys_.push_back(query.columnText(1));
    }
    orderValid_ = true;
    // The current record is found again by number: with order 3, 5, 9 and current 5, position
    // becomes 1. A record no longer in the order falls back to the first one, or to 0 when the
    // table is empty.
    const auto found = std::find(order_.begin(), order_.end(), currentRecNo_);
    position_ = static_cast<std::size_t>(found - order_.begin());
    if (found == order_.end()) {
        position_ = 0;
        currentRecNo_ = order_.empty() ? 0 : order_.front();
    }
}

void Table::loadCurrent() {
    ensureOrder();
    if (currentRecNo_ == 0) {
        holdCurrent();
        current_.clear();
        return;
    }
    if (!cursor_)
        cursor_.emplace(store_->connection(), store_->definition(), index_);
    static const std::string noKey;
    // keys_ is filled only with an index; the static empty string gives a reference that stays
    // valid.
    const std::string& key = index_ != nullptr ? keys_[position_] : noKey;
    // When the cursor cannot reach the record, the buffer is left empty instead of keeping the
    // previous record.
    if (!cursor_->moveTo(position_, key, currentRecNo_)) {
        current_.clear();
        return;
    }
    current_.readFrom(*cursor_);
    // Other connections may write a plain table's files only while no statement stands on them;
    // an enciphered table's images belong to this connection alone.
    if (!store_->enciphered())
        holdCurrent();
}

void Table::holdCurrent() {
    current_.holdAll();
    if (cursor_)
        cursor_->release();
}

void Table::browseMode() {
    if (appending_)
        post();
}

void Table::first() {
    requireActive();
    browseMode();
    ensureOrder();
    position_ = 0;
    currentRecNo_ = order_.empty() ? 0 : order_.front();
    eof_ = bof_ = order_.empty();
    bof_ = true;
    loadCurrent();
}

void Table::next() {
    requireActive();
    browseMode();
    ensureOrder();
    bof_ = false;
    // On the last record nothing moves: with three records and position 2, next() only sets eof_,
    // and the record stays current.
    if (position_ + 1 < order_.size()) {
        currentRecNo_ = order_[++position_];
        loadCurrent();
    } else {
        eof_ = true;
    }
}

bool Table::eof() const {
    return !active() || eof_;
}

bool Table::bof() const {
    return !active() || bof_;
}

int Table::recordCount() const {
    requireActive();
    const_cast<Table*>(this)->ensureOrder();
    return static_cast<int>(order_.size());
}

bool Table::findKey(std::string_view key) {
    requireActive();
    if (index_ == nullptr)
        fail("No index is active");
    browseMode();
    ensureOrder();
    // keys_ is sorted as the index orders it (byte for byte, then by record number), so the
    // first record of the key is found by bisection.
    const std::string wanted = format::indexKey(std::string(key), index_->caseInsensitive);
    // The wanted key goes through the same format::indexKey as the stored keys, with the index's
    // case setting. Only an exact match then counts, so a longer key that sorts after it is no
    // hit.
    const auto found = std::lower_bound(keys_.begin(), keys_.end(), wanted);
    if (found == keys_.end() || *found != wanted)
        return false;
    position_ = static_cast<std::size_t>(found - keys_.begin());
    currentRecNo_ = order_[position_];
    eof_ = bof_ = false;
    loadCurrent();
    return true;
}

Field Table::fieldByName(std::string_view name) {
    const int index = current_.indexOf(name);
    if (index < 0)
        throwFieldNotFound(componentName_, name);
    return Field(current_, index, componentName_, appending_);
}

void Table::append() {
    // A pending record is posted first; current_ is then held and cleared, so the new record
    // starts empty.
    requireWritable();
    browseMode();
    holdCurrent();
    current_.clear();
    appending_ = true;
}

long long Table::insertRecord() {
    auto& db = store_->connection();
    const auto& fields = current_.fields();
    auto& insert = statement(insertRecord_, [&fields] {
        std::string columns, placeholders;
        for (const FieldDef& field : fields) {
            if (field.kind == FieldKind::Memo)
                continue;
            columns += (columns.empty() ? "" : ", ") + sqlite::quoteIdentifier(field.name);
            placeholders += placeholders.empty() ? "?" : ", ?";
        }
        return "INSERT INTO main.records(" + columns + ") VALUES (" + placeholders + ")";
    });
    insert.reset();
    // Memo fields stay out of the record row and go to blb.memos below; the parameter counter
    // skips them, so with fields A, M (memo), B the values of A and B bind to ?1 and ?2.
    int parameter = 0;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].kind != FieldKind::Memo)
            insert.bind(++parameter, current_.heldValues()[i]);
    insert.run();
    const long long recNo = db.lastInsertRowid();

    for (const IndexDef& index : store_->definition().indexes) {
        const Field keyField = fieldByName(index.field);
        auto& key = statement(insertKey_, [] {
            return "INSERT INTO idx.keys(index_name, key, recno) VALUES (?1, ?2, ?3)";
        });
        key.reset();
        key.bindText(1, index.name);
        key.bindText(2, format::indexKey(keyField.asString(), index.caseInsensitive));
        key.bindInteger(3, recNo);
        key.run();
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].kind != FieldKind::Memo ||
            std::holds_alternative<std::monostate>(current_.heldValues()[i]))
            continue;
        auto& memo = statement(insertMemo_, [] {
            return "INSERT INTO blb.memos(recno, field, content) VALUES (?1, ?2, ?3)";
        });
        memo.reset();
        memo.bindInteger(1, recNo);
        memo.bindText(2, fields[i].name);
        memo.bindText(3, Field(current_, static_cast<int>(i), componentName_, false).asString());
        memo.run();
    }
    return recNo;
}

void Table::persistUnlessInTransaction() {
    if (!inTransaction_)
        store_->persist();
}

void Table::post() {
    requireActive();
    if (!appending_)
        fail("Dataset not in edit or insert mode");
    long long recNo = 0;
    // The new record becomes current by number; the stale order makes the next move reload it and
    // find the record's position.
    atomically(store_->connection(), [&] { recNo = insertRecord(); });
    appending_ = false;
    currentRecNo_ = recNo;
    orderValid_ = false;
    eof_ = bof_ = false;
    persistUnlessInTransaction();
}

void Table::cancel() {
    if (!appending_)
        return;
    appending_ = false;
    loadCurrent();
}

void Table::emptyTable() {
    // A closed table is opened just for the call and closed again on both the success and the
    // error path.
    const bool wasClosed = !active();
    if (wasClosed)
        open();
    try {
        requireWritable();
        cancel();
        holdCurrent();
        atomically(store_->connection(), [&] {
            store_->connection().exec(
                "DELETE FROM main.records; DELETE FROM idx.keys; DELETE FROM blb.memos");
        });
        persistUnlessInTransaction();
        orderValid_ = false;
        currentRecNo_ = 0;
        first();
    } catch (...) {
        if (wasClosed)
            close();
        throw;
    }
    if (wasClosed)
        close();
}

void Table::startTransaction() {
    requireWritable();
    if (inTransaction_)
        fail("A transaction is already active");
    browseMode();
    holdCurrent();
    // BEGIN IMMEDIATE takes the write lock at once, so a conflict shows here rather than at a
    // later post.
    store_->connection().exec("BEGIN IMMEDIATE");
    inTransaction_ = true;
}

void Table::commit() {
    requireActive();
    if (!inTransaction_)
        fail("No transaction is active");
    browseMode();
    holdCurrent();
    store_->connection().exec("COMMIT");
    inTransaction_ = false;
    // The store is written back only once COMMIT has succeeded; a failing COMMIT leaves
    // inTransaction_ true.
    store_->persist();
}

void Table::rollback() {
    requireActive();
    if (!inTransaction_)
        fail("No transaction is active");
    // Unlike commit(), a pending record is dropped, not posted; the order is then reloaded and the
    // first record made current.
    appending_ = false;
    holdCurrent();
    store_->connection().exec("ROLLBACK");
    inTransaction_ = false;
    orderValid_ = false;
    first();
}

} // namespace tidemark::db
