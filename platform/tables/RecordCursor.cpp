#include "platform/tables/RecordCursor.h"

namespace tidemark::db {

namespace {

// Column 0 is the record number; the search starts at a record, so that a walk may begin
// anywhere (after a key was found) and still step through the rest in one statement.
std::string walkSql(const TableDef& definition, const IndexDef* index) {
    std::string columns;
    for (const FieldDef& field : definition.fields)
        if (field.kind != FieldKind::Memo)
            columns += ", d." + sqlite::quoteIdentifier(field.name);
    if (index == nullptr)
        return "SELECT d.rowid" + columns +
               " FROM main.records d WHERE d.rowid >= ?3 ORDER BY d.rowid";
    return "SELECT k.recno" + columns +
           " FROM idx.keys k JOIN main.records d ON d.rowid = k.recno WHERE k.index_name = ?1 AND "
           "(k.key, k.recno) >= (?2, ?3) ORDER BY k.key, k.recno";
}

} // namespace

RecordCursor::RecordCursor(sqlite::Connection& connection, const TableDef& definition,
                           const IndexDef* index)
    : fields_(definition.fields), indexName_(index != nullptr ? index->name : std::string()),
      walk_(connection.prepare(walkSql(definition, index))),
      memo_(connection.prepare("SELECT content FROM blb.memos WHERE recno = ?1 AND field = ?2")) {
    int column = 0;
    for (const FieldDef& field : fields_)
        columnOf_.push_back(field.kind == FieldKind::Memo ? -1 : ++column);
}

bool RecordCursor::stepOnto(long long recNo) {
    if (!walk_.step() || walk_.columnInteger(0) != recNo)
        return false;
    recNo_ = recNo;
    return true;
}

bool RecordCursor::moveTo(std::size_t position, const std::string& key, long long recNo) {
    if (position_ != nowhere && position == position_ + 1 && stepOnto(recNo)) {
        position_ = position;
        return true;
    }
    walk_.reset();
    if (!indexName_.empty()) {
        walk_.bindText(1, indexName_);
        walk_.bindText(2, key);
    }
    walk_.bindInteger(3, recNo);
    if (stepOnto(recNo)) {
        position_ = position;
        return true;
    }
    release();
    return false;
}

void RecordCursor::release() {
    walk_.reset();
    position_ = nowhere;
    recNo_ = 0;
}

Value RecordCursor::read(std::size_t field) {
    const int column = columnOf_[field];
    if (column >= 0)
        return walk_.column(column);
    memo_.reset();
    memo_.bindInteger(1, recNo_);
    memo_.bindText(2, fields_[field].name);
    Value content = memo_.step() ? memo_.column(0) : Value{};
    memo_.reset();
    return content;
}

} // namespace tidemark::db
