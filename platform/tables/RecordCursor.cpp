#include "platform/tables/RecordCursor.h"

#include "platform/tables/TableStore.h"

#include <utility>

namespace tidemark::db {

namespace {

// A memo is taken from the .BLB file in the same step as the record's other fields: a lookup
// inside the statement costs far less than a statement of its own per memo.
std::string columnOf(const FieldDef& field) {
    if (field.kind != FieldKind::Memo)
        return "d." + sqlite::quoteIdentifier(field.name);
    return memoColumn(field.name, "blb");
}

// The record number, then the fields of `shown`, in the table's order.
std::string columnList(const std::vector<FieldDef>& fields, const std::vector<bool>& shown,
                       const char* recordNumber) {
    std::string columns = recordNumber;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (shown[i])
            columns += ", " + columnOf(fields[i]);
    return columns;
}

// The walk starts at a record, so that it may begin anywhere (after a key was found) and still
// step through the rest in one statement.
std::string walkSql(const std::string& columns, bool indexed) {
    if (!indexed)
        return "SELECT " + columns + " FROM main.records d WHERE d.rowid >= ?3 ORDER BY d.rowid";
    return "SELECT " + columns +
           " FROM idx.keys k JOIN main.records d ON d.rowid = k.recno WHERE k.index_name = ?1 AND "
           "(k.key, k.recno) >= (?2, ?3) ORDER BY k.key, k.recno";
}

} // namespace

RecordCursor::RecordCursor(sqlite::Connection& connection, const TableDef& definition,
                           const IndexDef* index)
    : connection_(&connection), fields_(definition.fields),
      indexName_(index != nullptr ? index->name : std::string()), askedOn_(fields_.size(), 0) {
    select(std::vector<bool>(fields_.size(), true));
}

// Prepared before anything changes, so that a failed preparation leaves the cursor as it was.
void RecordCursor::select(std::vector<bool> shown) {
    const bool indexed = !indexName_.empty();
    sqlite::Statement walk = connection_->prepare(
        walkSql(columnList(fields_, shown, indexed ? "k.recno" : "d.rowid"), indexed));
    sqlite::Statement record =
        connection_->prepare("SELECT " + columnList(fields_, shown, "d.rowid") +
                             " FROM main.records d WHERE d.rowid = ?3");
    release();
    walk_.reset();
    record_.reset();
    walk_.emplace(std::move(walk));
    record_.emplace(std::move(record));
    shown_ = std::move(shown);
    shownCount_ = 0;
    columnOf_.clear();
    int column = 0;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        shownCount_ += shown_[i] ? 1 : 0;
        columnOf_.push_back(shown_[i] ? ++column : -1);
    }
}

void RecordCursor::forgetAsked() {
    askedCount_ = 0;
    if (++visit_ == 0) {
        askedOn_.assign(fields_.size(), 0);
        visit_ = 1;
    }
}

// The fields asked for on the record just left are likely the ones asked for on the next. Every
// field asked for is selected (see widen), so the counts tell whether the two sets differ.
void RecordCursor::narrowToAsked() {
    if (askedCount_ > 0 && askedCount_ != shownCount_ && narrowings_ < maxNarrowings) {
        ++narrowings_;
        std::vector<bool> asked(fields_.size(), false);
        for (std::size_t i = 0; i < fields_.size(); ++i)
            asked[i] = askedOn_[i] == visit_;
        select(std::move(asked));
    }
    forgetAsked();
}

// A field the statements do not select: they select every field from now on, standing on the
// same record again.
void RecordCursor::widen() {
    const std::size_t position = position_;
    const long long recNo = recNo_;
    select(std::vector<bool>(fields_.size(), true));
    if (search(*record_, std::string(), recNo))
        position_ = position;
    else
        release();
}

bool RecordCursor::onRecord(sqlite::Statement& statement, long long recNo) {
    if (!statement.step() || statement.columnInteger(0) != recNo)
        return false;
    recNo_ = recNo;
    return true;
}

bool RecordCursor::search(sqlite::Statement& statement, const std::string& key, long long recNo) {
    release();
    if (&statement == &*walk_ && !indexName_.empty()) {
        statement.bindText(1, indexName_);
        statement.bindText(2, key);
    }
    statement.bindInteger(3, recNo);
    row_ = &statement;
    return onRecord(statement, recNo);
}

bool RecordCursor::moveTo(std::size_t position, const std::string& key, long long recNo) {
    narrowToAsked();
    const bool next = position_ != nowhere && position == position_ + 1;
    const bool stepped = next && row_ == &*walk_ && onRecord(*walk_, recNo);
    // A walk that goes on from a record found by key searches its statement once; a jump reads
    // the one record by its number, which finds it in one search instead of two.
    if (!stepped && !search(next ? *walk_ : *record_, key, recNo)) {
        release();
        return false;
    }
    position_ = position;
    return true;
}

void RecordCursor::release() {
    if (walk_)
        walk_->reset();
    if (record_)
        record_->reset();
    row_ = nullptr;
    position_ = nowhere;
    recNo_ = 0;
}

Value RecordCursor::read(std::size_t field) {
    if (row_ == nullptr)
        return {};
    if (askedOn_[field] != visit_) {
        askedOn_[field] = visit_;
        ++askedCount_;
    }
    if (!shown_[field])
        widen();
    return row_ != nullptr ? row_->column(columnOf_[field]) : Value{};
}

} // namespace tidemark::db
