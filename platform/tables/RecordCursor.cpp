#include "platform/tables/RecordCursor.h"

namespace tidemark::db {

namespace {

// The record number and every field that is not a memo, in the table's order.
std::string storedColumns(const TableDef& definition) {
    std::string columns;
    for (const FieldDef& field : definition.fields)
        if (field.kind != FieldKind::Memo)
            columns += ", d." + sqlite::quoteIdentifier(field.name);
    return columns;
}

// Column 0 is the record number. The walk starts at a record, so that it may begin anywhere
// (after a key was found) and still step through the rest in one statement.
std::string walkSql(const TableDef& definition, const IndexDef* index) {
    if (index == nullptr)
        return "SELECT d.rowid" + storedColumns(definition) +
               " FROM main.records d WHERE d.rowid >= ?3 ORDER BY d.rowid";
    return "SELECT k.recno" + storedColumns(definition) +
           " FROM idx.keys k JOIN main.records d ON d.rowid = k.recno WHERE k.index_name = ?1 AND "
           "(k.key, k.recno) >= (?2, ?3) ORDER BY k.key, k.recno";
}

} // namespace

RecordCursor::RecordCursor(sqlite::Connection& connection, const TableDef& definition,
                           const IndexDef* index)
    : fields_(definition.fields), indexName_(index != nullptr ? index->name : std::string()),
      walk_(connection.prepare(walkSql(definition, index))),
      record_(connection.prepare("SELECT d.rowid" + storedColumns(definition) +
                                 " FROM main.records d WHERE d.rowid = ?3")),
      memo_(connection.prepare("SELECT content FROM blb.memos WHERE recno = ?1 AND field = ?2")) {
    int column = 0;
    for (const FieldDef& field : fields_)
        columnOf_.push_back(field.kind == FieldKind::Memo ? -1 : ++column);
}

bool RecordCursor::onRecord(sqlite::Statement& statement, long long recNo) {
    if (!statement.step() || statement.columnInteger(0) != recNo)
        return false;
    recNo_ = recNo;
    return true;
}

bool RecordCursor::search(sqlite::Statement& statement, const std::string& key, long long recNo) {
    release();
    if (&statement == &walk_ && !indexName_.empty()) {
        statement.bindText(1, indexName_);
        statement.bindText(2, key);
    }
    statement.bindInteger(3, recNo);
    row_ = &statement;
    return onRecord(statement, recNo);
}

bool RecordCursor::moveTo(std::size_t position, const std::string& key, long long recNo) {
    const bool next = position_ != nowhere && position == position_ + 1;
    const bool stepped = next && row_ == &walk_ && onRecord(walk_, recNo);
    // A walk that goes on from a record found by key searches its statement once; a jump reads
    // the one record by its number, which finds it in one search instead of two.
    if (!stepped && !search(next ? walk_ : record_, key, recNo)) {
        release();
        return false;
    }
    position_ = position;
    return true;
}

void RecordCursor::release() {
    walk_.reset();
    record_.reset();
    row_ = nullptr;
    position_ = nowhere;
    recNo_ = 0;
}

Value RecordCursor::read(std::size_t field) {
    const int column = columnOf_[field];
    if (column >= 0)
        return row_->column(column);
    // Reset after each read (and by a failed step), so it needs none before.
    memo_.bindInteger(1, recNo_);
    memo_.bindText(2, fields_[field].name);
    Value content = memo_.step() ? memo_.column(0) : Value{};
    memo_.reset();
    return content;
}

} // namespace tidemark::db
