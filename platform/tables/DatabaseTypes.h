#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// The vocabulary of the embedded table engine: field kinds, table and index definitions, and the
// date-time value that date-time fields hold.
namespace tidemark::db {

enum class FieldKind {
    Text,     // 8-bit text of any length; may hold NUL bytes
    Integer,  // 32-bit signed
    Boolean,  // stored as 0 or 1
    Memo,     // text of any length kept in the table's .BLB file
    DateTime, // stored as "YYYY-MM-DD HH:MM:SS.mmm" (UTC-free wall-clock time)
    Float,    // only in query results (a computed column); tables never define one
};

struct FieldDef {
    std::string name;
    FieldKind kind = FieldKind::Text;
};

// An index on one field. The key of a record is that field's text.
struct IndexDef {
    std::string name;
    std::string field;
    bool caseInsensitive = false;
};

struct TableDef {
    std::string name;
    std::vector<FieldDef> fields;
    std::vector<IndexDef> indexes;
};

// A wall-clock date and time with millisecond resolution (no time zone).
using DateTime = std::chrono::sys_time<std::chrono::milliseconds>;

// "YYYY-MM-DD HH:MM:SS.mmm", the stored form; SQLite's date functions read it.
std::string formatDateTime(DateTime value);
// Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM", "YYYY-MM-DD HH:MM:SS" or with ".mmm"; nullopt otherwise.
std::optional<DateTime> parseDateTime(const std::string& text);

// Names of tables and fields become SQL identifiers and file names: letters, digits and "_",
// not starting with a digit, at most 64 characters.
bool isValidName(const std::string& name);

} // namespace tidemark::db
