/*
 * Reads a JSON array of objects and turns each object into a SourceRecord of name and value pairs,
 * in the order items() yields the keys. Every key is checked against the table definition, and
 * every value against its field's kind. Any problem throws a runtime_error that names the 1-based
 * record and the field, so the first bad value stops the whole read.
 */
#include "tools/tablebuilder/RecordSource.h"

#include <climits>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace tidemark::tablebuilder {

namespace {

using nlohmann::json;

// Linear, case-sensitive search over the definition's fields; a null result means the JSON key
// names no field and readSource rejects it.
const db::FieldDef* findField(const db::TableDef& definition, const std::string& name) {
    for (const db::FieldDef& field : definition.fields)
        if (field.name == name)
            return &field;
    return nullptr;
}

db::Value convert(const json& value, const db::FieldDef& field, const std::string& where) {
    // A JSON null is accepted for every field kind and becomes monostate, which setValue turns
    // into a cleared field.
    if (value.is_null())
        return std::monostate{};
    switch (field.kind) {
    case db::FieldKind::Integer:
        // Only integer-typed JSON passes: 3000000000 fails the INT_MAX test, and 2.0 fails because
        // it parses as a floating number.
        if (value.is_number_integer() && value.get<long long>() >= INT_MIN &&
            value.get<long long>() <= INT_MAX)
            return value.get<long long>();
        throw std::runtime_error(where + ": expected a 32-bit whole number");
    case db::FieldKind::Boolean:
        if (value.is_boolean())
            return static_cast<long long>(value.get<bool>() ? 1 : 0);
        throw std::runtime_error(where + ": expected true or false");
    case db::FieldKind::DateTime:
        if (value.is_string())
            if (const auto parsed = db::parseDateTime(value.get<std::string>()))
                return db::formatDateTime(*parsed);
        throw std::runtime_error(where + ": expected a date and time \"YYYY-MM-DD HH:MM:SS\"");
    // Every other field kind accepts only JSON strings.
    default:
        if (value.is_string())
            return value.get<std::string>();
        throw std::runtime_error(where + ": expected a string");
    }
}

} // namespace

std::vector<SourceRecord> readSource(const std::filesystem::path& path,
                                     const db::TableDef& definition) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read the source file '" + path.string() + "'");
    json document;
    try {
        document = json::parse(in);
    } catch (const json::exception& error) {
        throw std::runtime_error("'" + path.string() + "' is not valid JSON: " + error.what());
    }
    if (!document.is_array())
        throw std::runtime_error("'" + path.string() + "' must hold an array of record objects");

    std::vector<SourceRecord> records;
    for (std::size_t n = 0; n < document.size(); ++n) {
        // Positions are counted from 1, so the array's third element is reported as "record 3".
        const std::string where = "record " + std::to_string(n + 1);
        if (!document[n].is_object())
            throw std::runtime_error(where + ": not an object");
        SourceRecord record;
        for (const auto& [name, value] : document[n].items()) {
            const db::FieldDef* field = findField(definition, name);
            if (field == nullptr)
                throw std::runtime_error(where + ": table " + definition.name + " has no field '" +
                                         name + "'");
            record.emplace_back(name, convert(value, *field, where + ", field " + name));
        }
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace tidemark::tablebuilder
