/*
 * Maps field kinds to the names stored in the fields table and to the declared SQL types of
 * records columns, through one lookup table scanned linearly in both directions.
 */
#include "platform/tables/TableFormat.h"

#include "platform/AsciiText.h"

namespace tidemark::db::format {

namespace {

struct KindNames {
    FieldKind kind;
    const char* name;
    const char* columnType;
};

// Float keeps an entry so it can be named and mapped back from REAL, though kindFromName refuses
// it.
constexpr KindNames kinds[] = {
    {FieldKind::Text, "Text", "TEXT"},
    {FieldKind::Integer, "Integer", "INTEGER"},
    {FieldKind::Boolean, "Boolean", "BOOLEAN"},
    {FieldKind::Memo, "Memo", "MEMO"},
    {FieldKind::DateTime, "DateTime", "DATETIME"},
    {FieldKind::Float, "Float", "REAL"},
};

} // namespace

std::string kindName(FieldKind kind) {
    for (const auto& entry : kinds)
        if (entry.kind == kind)
            return entry.name;
    // A kind missing from the table falls back to Text here and to TEXT in columnType.
    return "Text";
}

std::optional<FieldKind> kindFromName(const std::string& name) {
    for (const auto& entry : kinds)
        if (name == entry.name && entry.kind != FieldKind::Float)
            return entry.kind;
    return std::nullopt;
}

std::string columnType(FieldKind kind) {
    for (const auto& entry : kinds)
        if (entry.kind == kind)
            return entry.columnType;
    return "TEXT";
}

// Matching is exact and case-sensitive, so "text" yields nullopt while REAL yields Float.
std::optional<FieldKind> kindFromColumnType(const std::string& type) {
    for (const auto& entry : kinds)
        if (type == entry.columnType)
            return entry.kind;
    return std::nullopt;
}

// Example: "abc" gives "ABC" for a case-insensitive index and stays "abc" otherwise.
std::string indexKey(const std::string& text, bool caseInsensitive) {
    if (!caseInsensitive)
        return text;
    return ascii::upperCased(text);
}

} // namespace tidemark::db::format
