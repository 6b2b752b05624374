#pragma once

#include "platform/tables/DatabaseTypes.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace tidemark::db {

// A stored value as SQLite hands it over: NULL, integer, real or text (text may hold NUL bytes).
using Value = std::variant<std::monostate, long long, double, std::string>;

// Field names are matched without regard to case, as the data-set layer does.
struct FieldNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const;
};
struct FieldNameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

// Where a record's values come from when they are read only as they are asked for.
class ValueSource {
public:
    virtual ~ValueSource() = default;
    virtual Value read(std::size_t field) = 0;
};

// The values of one record (a table's current record or a query's current row) with the names and
// kinds of its fields. A record may hold its values, or take each from a source the first time it
// is read: a walk that reads one field of each record then pays for one field, not for all.
class RecordBuffer final {
public:
    const std::vector<FieldDef>& fields() const { return fields_; }
    void setFields(std::vector<FieldDef> fields);

    // Index of the field, or -1; the first of equal names.
    int indexOf(std::string_view name) const;

    const Value& value(std::size_t index);
    // The same value as a copy; one read from the source is not kept (the source gives it again).
    Value copyOf(std::size_t index);
    // Held values only: a writer must not see a source's values fetched behind its back.
    std::vector<Value>& heldValues() { return values_; }
    // Every field NULL, no source.
    void clear();
    // Every value comes from `source` when first read, until the next clear(), readFrom() or
    // holdAll(); the source must stay on this record until then.
    void readFrom(ValueSource& source);
    // Reads what the source has not yet given, and lets the source go.
    void holdAll();

private:
    std::vector<FieldDef> fields_;
    std::vector<Value> values_;
    // Values fetched from the source for the current record are marked with the number of the
    // record's turn, so that a new record forgets them all without touching each.
    std::vector<unsigned> fetchedOn_;
    unsigned turn_ = 1;
    ValueSource* source_ = nullptr;
    std::unordered_map<std::string, int, FieldNameHash, FieldNameEqual> byName_;
    // Readers ask for fields in the same order record after record (a record copy, a walk reading
    // one field): the field that was asked for after the last one found is tried before the hash.
    mutable std::size_t lastFound_ = 0;
    mutable std::vector<std::size_t> nextAsked_;
};

// One field of the current record of a table or query, chosen by name. It reads whatever record is
// current at the time of the call. Reading converts: NULL gives "", 0, false or DateTime{};
// a text that is no number raises EConvertError. Setting is allowed only on a table record being
// appended (EDatabaseError otherwise).
class Field final {
public:
    Field(RecordBuffer& buffer, int index, const std::string& ownerName, bool writable);

    const std::string& fieldName() const;
    FieldKind kind() const;
    bool isNull() const;

    std::string asString() const;
    int asInteger() const;
    bool asBoolean() const;
    DateTime asDateTime() const;

    void setAsString(std::string_view value);
    void setAsInteger(int value);
    void setAsBoolean(bool value);
    void setAsDateTime(DateTime value);
    void clear();

private:
    const Value& value() const;
    void set(Value value);

    RecordBuffer* buffer_;
    int index_;
    const std::string* ownerName_;
    bool writable_;
};

// The database error of a field the record lacks: "<owner>: Field '<name>' not found".
[[noreturn]] void throwFieldNotFound(const std::string& ownerName, std::string_view fieldName);

} // namespace tidemark::db
