#pragma once

#include "platform/tables/DatabaseTypes.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tidemark::db {

// A stored value as SQLite hands it over: NULL, integer, real or text (text may hold NUL bytes).
using Value = std::variant<std::monostate, long long, double, std::string>;

// The values of one record (a table's current record or a query's current row) with the names and
// kinds of its fields. Field names are matched without regard to case, as the data-set layer does.
struct RecordBuffer {
    std::vector<FieldDef> fields;
    std::vector<Value> values;

    // Index of the field, or -1.
    int indexOf(std::string_view name) const;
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
