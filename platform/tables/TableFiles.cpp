/*
 * Builds a new table's three files as SQLite images in memory and writes them into the folder. The
 * definition is validated first, then a random id shared by all three images is drawn. Each image
 * builder writes the meta rows and then its own tables before serializing the main schema. With an
 * encipherment, a key is derived once from fresh parameters and each image is sealed with it
 * before its atomic write, and the key is wiped afterwards.
 */
#include "platform/tables/TableFiles.h"

#include "platform/AsciiText.h"
#include "platform/Exceptions.h"
#include "platform/files/AtomicFile.h"
#include "platform/tables/SealedFile.h"
#include "platform/tables/Sqlite.h"
#include "platform/tables/TableFormat.h"

#include <set>

#include <sodium.h>

namespace tidemark::db {

namespace {

// Rules: valid names, field names unique ignoring ASCII case (so "Name" and "NAME" collide), no
// Float fields, at least one non-memo field so records gets a column, and each index naming an
// existing field ignoring case.
void validate(const TableDef& definition) {
    const std::string prefix = "Table '" + definition.name + "' cannot be created: ";
    if (!isValidName(definition.name))
        throw EDatabaseError(prefix + "the name is not valid");
    std::set<std::string> names;
    bool hasColumn = false;
    for (const FieldDef& field : definition.fields) {
        if (!isValidName(field.name) || !names.insert(ascii::upperCased(field.name)).second ||
            field.kind == FieldKind::Float)
            throw EDatabaseError(prefix + "the field '" + field.name + "' is not valid");
        hasColumn = hasColumn || field.kind != FieldKind::Memo;
    }
    if (!hasColumn)
        throw EDatabaseError(prefix + "it needs a field that is not a memo");
    for (const IndexDef& index : definition.indexes)
        if (!isValidName(index.name) || !names.contains(ascii::upperCased(index.field)))
            throw EDatabaseError(prefix + "the index '" + index.name + "' is not valid");
}

std::string newTableId() {
    // A negative result is failure; a repeated call after success is accepted.
    if (sodium_init() < 0)
        throw EDatabaseError("The cipher library cannot be started");
    unsigned char raw[16];
    randombytes_buf(raw, sizeof raw);
    // 16 random bytes become 32 hex digits plus the terminating NUL, 33 chars.
    char hex[2 * sizeof raw + 1];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    return hex;
}

// Every file gets the same four meta rows; one prepared statement is reset and rebound for each
// row.
void writeMeta(sqlite::Connection& db, const TableDef& definition, const std::string& id,
               const char* fileTag) {
    db.exec("CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    auto insert = db.prepare("INSERT INTO meta(key, value) VALUES (?1, ?2)");
    const std::pair<const char*, std::string> rows[] = {
        {"format", format::formatTag}, {"table", definition.name}, {"file", fileTag}, {"id", id}};
    for (const auto& [key, value] : rows) {
        insert.bindText(1, key);
        insert.bindText(2, value);
        insert.run();
        insert.reset();
    }
}

std::string datImage(const TableDef& definition, const std::string& id) {
    auto db = sqlite::Connection::inMemory();
    writeMeta(db, definition, id, "DAT");
    db.exec("CREATE TABLE fields(ordinal INTEGER PRIMARY KEY, name TEXT NOT NULL, kind TEXT NOT "
            "NULL)");
    auto insert = db.prepare("INSERT INTO fields(ordinal, name, kind) VALUES (?1, ?2, ?3)");
    std::string columns;
    // Ordinals start at 1, and a memo field gets a fields row but no records column: fields A
    // Text, B Memo, C Integer give ordinals 1, 2, 3 and records("A" TEXT, "C" INTEGER).
    long long ordinal = 0;
    for (const FieldDef& field : definition.fields) {
        insert.bindInteger(1, ++ordinal);
        insert.bindText(2, field.name);
        insert.bindText(3, format::kindName(field.kind));
        insert.run();
        insert.reset();
        if (field.kind == FieldKind::Memo)
            continue;
        if (!columns.empty())
            columns += ", ";
        columns += sqlite::quoteIdentifier(field.name) + " " + format::columnType(field.kind);
    }
    db.exec("CREATE TABLE records(" + columns + ")");
    return db.serialize("main");
}

std::string idxImage(const TableDef& definition, const std::string& id) {
    auto db = sqlite::Connection::inMemory();
    writeMeta(db, definition, id, "IDX");
    db.exec("CREATE TABLE indexes(name TEXT PRIMARY KEY, field TEXT NOT NULL, case_insensitive "
            "INTEGER NOT NULL)");
    // The primary key spans recno as well, so one key text may point at many records.
    db.exec("CREATE TABLE keys(index_name TEXT NOT NULL, key TEXT NOT NULL, recno INTEGER NOT "
            "NULL, PRIMARY KEY(index_name, key, recno)) WITHOUT ROWID");
    auto insert =
        db.prepare("INSERT INTO indexes(name, field, case_insensitive) VALUES (?1, ?2, ?3)");
    for (const IndexDef& index : definition.indexes) {
        insert.bindText(1, index.name);
        insert.bindText(2, index.field);
        insert.bindInteger(3, index.caseInsensitive ? 1 : 0);
        insert.run();
        insert.reset();
    }
    return db.serialize("main");
}

std::string blbImage(const TableDef& definition, const std::string& id) {
    auto db = sqlite::Connection::inMemory();
    writeMeta(db, definition, id, "BLB");
    db.exec("CREATE TABLE memos(recno INTEGER NOT NULL, field TEXT NOT NULL, content TEXT NOT "
            "NULL, PRIMARY KEY(recno, field)) WITHOUT ROWID");
    return db.serialize("main");
}

} // namespace

void createTableFiles(const std::filesystem::path& folder, const TableDef& definition,
                      const std::optional<Encipherment>& encipherment) {
    validate(definition);
    // One id goes into all three images so an opener can tell they belong together.
    const std::string id = newTableId();
    const std::pair<const char*, std::string> files[] = {
        {".DAT", datImage(definition, id)},
        {".IDX", idxImage(definition, id)},
        {".BLB", blbImage(definition, id)},
    };
    // The key is zero-initialised and stays unused when there is no encipherment; with one, the
    // same key seals all three files.
    std::optional<sealed::KeyParams> params;
    sealed::Key key{};
    if (encipherment) {
        params = sealed::newKeyParams(encipherment->strength);
        if (!sealed::deriveKey(encipherment->password, *params, key))
            throw EDatabaseError("The key of table '" + definition.name + "' cannot be derived");
    }
    try {
        for (const auto& [extension, image] : files)
            writeFileAtomically(folder / (definition.name + extension),
                                params ? sealed::seal(image, *params, key) : image);
    } catch (const EFileError& error) {
        // The key is wiped on the file-error path and on the normal path alike.
        sodium_memzero(key.data(), key.size());
        throw EDatabaseError(error.message());
    }
    sodium_memzero(key.data(), key.size());
}

bool tableFilesExist(const std::filesystem::path& folder, const std::string& tableName) {
    std::error_code error;
    // Only the .DAT file is checked; the error_code overload turns a failed status check into
    // false instead of an exception.
    return std::filesystem::is_regular_file(folder / (tableName + ".DAT"), error);
}

} // namespace tidemark::db
