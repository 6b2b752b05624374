/*
 * Opens a table kept in three files, holding its records, its index definitions and its memos, as
 * one SQLite connection. Plain files are attached directly. Sealed files are read whole, opened
 * with a key found through the session's passwords, and loaded into in-memory schemas. Every file
 * must then pass an integrity check and carry the right format tag, file tag and a shared id
 * before the field and index definitions are read and a trial query is run. A flock on the .DAT
 * file marks the table as in use, and persist writes sealed tables back atomically and moves that
 * lock to the new file.
 */
#include "platform/TableStore.h"

#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"
#include "platform/KeyCache.h"
#include "platform/Session.h"
#include "platform/TableFormat.h"

#include <array>
#include <fstream>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tidemark::db {

namespace {

// extensions, fileTags and schemaOf share one order: 0 is the data file, 1 the index file and 2
// the memo file.
constexpr std::array<const char*, 3> extensions = {".DAT", ".IDX", ".BLB"};
constexpr std::array<const char*, 3> fileTags = {"DAT", "IDX", "BLB"};
// The explicit length of 16 keeps the trailing NUL of the SQLite header, which building the view
// from the plain literal would drop.
constexpr std::string_view sqliteMagic{"SQLite format 3\0", 16};

enum class FileKind { Plain, Sealed };

std::filesystem::path fileOf(const std::filesystem::path& folder, const std::string& table,
                             std::size_t which) {
    return folder / (table + extensions[which]);
}

std::string cannotOpen(const std::string& table) {
    return "Table '" + table + "' cannot be opened: ";
}

[[noreturn]] void failMissing(const std::string& table, const std::filesystem::path& path) {
    throw EDatabaseError(cannotOpen(table) + "the file '" + path.string() + "' is missing");
}

[[noreturn]] void failDamaged(const std::string& table, const std::filesystem::path& path) {
    throw EDatabaseError(cannotOpen(table) + "the file '" + path.string() + "' is damaged");
}

[[noreturn]] void failPassword(const std::string& table) {
    throw EDatabaseError(cannotOpen(table) + "the password is missing or wrong");
}

[[noreturn]] void failMismatch(const std::string& table) {
    throw EDatabaseError(cannotOpen(table) + "its files do not belong together");
}

std::string readPrefix(const std::filesystem::path& path, std::size_t size) {
    std::ifstream in(path, std::ios::binary);
    std::string prefix(size, '\0');
    in.read(prefix.data(), static_cast<std::streamsize>(size));
    prefix.resize(static_cast<std::size_t>(in.gcount()));
    return prefix;
}

std::string readWhole(const std::string& table, const std::filesystem::path& path) {
    // Opening at the end lets tellg give the size for a single allocation; gcount then trims the
    // buffer if fewer bytes arrive.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        failMissing(table, path);
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// All three files present and of one kind; otherwise the open fails before anything is read.
FileKind inspectFiles(const std::filesystem::path& folder, const std::string& table) {
    std::array<FileKind, 3> kinds{};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto path = fileOf(folder, table, i);
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error))
            failMissing(table, path);
        const std::string prefix = readPrefix(path, sqliteMagic.size());
        if (prefix == sqliteMagic)
            kinds[i] = FileKind::Plain;
        else if (sealed::looksSealed(prefix))
            kinds[i] = FileKind::Sealed;
        else
            failDamaged(table, path);
    }
    // Mixed files, such as a plain .DAT with a sealed .IDX, are rejected as not belonging
    // together.
    if (kinds[1] != kinds[0] || kinds[2] != kinds[0])
        failMismatch(table);
    return kinds[0];
}

std::optional<sealed::Key> keyFromSession(Session& session, const sealed::KeyParams& params,
                                          std::string_view file) {
    for (const std::string& password : session.passwords()) {
        const auto key = session.keyCache().keyFor(password, params);
        // A password counts only when its key fits this file's bytes; otherwise the next one is
        // tried.
        if (key && sealed::keyFits(file, *key))
            return key;
    }
    return std::nullopt;
}

// The key of a sealed file from the session's passwords, asking the session for more while its
// handler supplies new ones.
sealed::Key findKey(Session& session, const std::string& table, const std::filesystem::path& path,
                    std::string_view file) {
    const auto header = sealed::readHeader(file);
    // The header must be readable and its parameters acceptable before any password is tried, so a
    // damaged header is reported as damage and not as a wrong password.
    if (!header || !sealed::acceptable(header->params))
        failDamaged(table, path);
    // Searches the passwords again after each request; the first false from requestPassword ends
    // the loop with a password error.
    for (;;) {
        if (auto key = keyFromSession(session, header->params, file))
            return *key;
        if (!session.requestPassword())
            failPassword(table);
    }
}

std::string metaValue(sqlite::Connection& connection, const std::string& schema,
                      const std::string& key) {
    auto statement = connection.prepare("SELECT value FROM " + sqlite::quoteIdentifier(schema) +
                                        ".meta WHERE key = ?1");
    statement.bindText(1, key);
    return statement.step() ? statement.columnText(0) : std::string();
}

// Integrity and identity of one attached file; returns the table id it carries.
std::string verifyFile(sqlite::Connection& connection, const std::string& schema,
                       const char* fileTag) {
    // A healthy file answers with a single "ok" row. The short messages thrown here never reach
    // the user, because attachTableFiles replaces them with a damaged-file message.
    auto check = connection.prepare("PRAGMA " + sqlite::quoteIdentifier(schema) + ".quick_check");
    if (!check.step() || check.columnText(0) != "ok")
        throw EDatabaseError("integrity");
    // The file tag must match this position, so a .IDX copied in place of a .BLB is caught.
    if (metaValue(connection, schema, "format") != format::formatTag ||
        metaValue(connection, schema, "file") != fileTag)
        throw EDatabaseError("format");
    const std::string id = metaValue(connection, schema, "id");
    if (id.empty())
        throw EDatabaseError("id");
    return id;
}

std::vector<FieldDef> readFields(sqlite::Connection& connection, const std::string& schema) {
    std::vector<FieldDef> fields;
    auto statement = connection.prepare(
        "SELECT name, kind FROM " + sqlite::quoteIdentifier(schema) + ".fields ORDER BY ordinal");
    while (statement.step()) {
        const std::string name = statement.columnText(0);
        const auto kind = format::kindFromName(statement.columnText(1));
        if (!isValidName(name) || !kind)
            throw EDatabaseError("field");
        fields.push_back({name, *kind});
    }
    if (fields.empty())
        throw EDatabaseError("fields");
    return fields;
}

std::vector<IndexDef> readIndexes(sqlite::Connection& connection, const std::string& schema,
                                  const std::vector<FieldDef>& fields) {
    std::vector<IndexDef> indexes;
    auto statement = connection.prepare("SELECT name, field, case_insensitive FROM " +
                                        sqlite::quoteIdentifier(schema) + ".indexes");
    while (statement.step()) {
        IndexDef index{statement.columnText(0), statement.columnText(1),
                       statement.columnInteger(2) != 0};
        bool known = false;
        // Each index must name a field that has already been read, so readFields has to run first.
        for (const FieldDef& field : fields)
            known = known || field.name == index.field;
        if (!isValidName(index.name) || !known)
            throw EDatabaseError("index");
        indexes.push_back(std::move(index));
    }
    return indexes;
}

const std::string& schemaOf(const TableSchemas& schemas, std::size_t which) {
    return which == 0 ? schemas.dat : which == 1 ? schemas.idx : schemas.blb;
}

void attachPlain(sqlite::Connection& connection, const std::filesystem::path& folder,
                 const std::string& table, const TableSchemas& schemas, bool readOnly) {
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string& schema = schemaOf(schemas, i);
        // "main" is the connection's own database, opened on the .DAT file, so only the other two
        // files are attached.
        if (schema != "main")
            connection.attachFile(schema, fileOf(folder, table, i), readOnly);
    }
}

void attachSealed(sqlite::Connection& connection, Session& session,
                  const std::filesystem::path& folder, const std::string& table,
                  const TableSchemas& schemas, AttachedTable& attached) {
    for (std::size_t i = 0; i < 3; ++i) {
        const auto path = fileOf(folder, table, i);
        const std::string file = readWhole(table, path);
        // One key is reused while it fits. A file that needs another search sets both the key and
        // the parameters that persist later seals with.
        if (!attached.key || !sealed::keyFits(file, *attached.key)) {
            attached.key = findKey(session, table, path, file);
            attached.params = sealed::readHeader(file)->params;
        }
        const auto image = sealed::open(file, *attached.key);
        // An empty image counts as damage, as does an image that fails to deserialize.
        if (!image || image->empty())
            failDamaged(table, path);
        const std::string& schema = schemaOf(schemas, i);
        if (schema != "main")
            connection.attachMemory(schema);
        try {
            connection.deserialize(schema, *image);
        } catch (const EDatabaseError&) {
            failDamaged(table, path);
        }
    }
}

} // namespace

// A file that cannot be stat'ed keeps the entry's initial value. The time is in nanoseconds: 5 s
// and 250 ns give 5000000250.
FilesSignature filesSignature(const std::filesystem::path& folder, const std::string& tableName) {
    FilesSignature signature;
    FilesSignature::One* ones[3] = {&signature.dat, &signature.idx, &signature.blb};
    for (std::size_t i = 0; i < 3; ++i) {
        struct stat info {};
        if (::stat(fileOf(folder, tableName, i).c_str(), &info) != 0)
            continue;
        *ones[i] = {static_cast<unsigned long long>(info.st_dev),
                    static_cast<unsigned long long>(info.st_ino),
                    static_cast<unsigned long long>(info.st_size),
                    static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL +
                        info.st_mtim.tv_nsec};
    }
    return signature;
}

// Produces one column per field, in order, each named after its field. Memo fields come from the
// memo schema through a subquery on record number and field name; the others are read from the
// records alias d.
std::string selectList(const TableDef& definition, const TableSchemas& schemas) {
    std::string list;
    for (const FieldDef& field : definition.fields) {
        if (!list.empty())
            list += ", ";
        const std::string name = sqlite::quoteIdentifier(field.name);
        if (field.kind == FieldKind::Memo)
            list += "(SELECT m.content FROM " + sqlite::quoteIdentifier(schemas.blb) +
                    ".memos m WHERE m.recno = d.rowid AND m.field = '" + field.name + "') AS " +
                    name;
        else
            list += "d." + name + " AS " + name;
    }
    return list;
}

AttachedTable attachTableFiles(sqlite::Connection& connection, Session& session,
                               const std::filesystem::path& folder, const std::string& tableName,
                               const TableSchemas& schemas, bool readOnly) {
    AttachedTable attached;
    const FileKind kind = inspectFiles(folder, tableName);
    attached.signature = filesSignature(folder, tableName);
    // checking names the file blamed when SQLite raises an error: the verification loop advances
    // it, fields and the trial query point at .DAT, and indexes point at .IDX.
    std::size_t checking = 0;
    try {
        if (kind == FileKind::Plain)
            attachPlain(connection, folder, tableName, schemas, readOnly);
        else
            attachSealed(connection, session, folder, tableName, schemas, attached);
        std::array<std::string, 3> ids;
        for (checking = 0; checking < 3; ++checking)
            ids[checking] = verifyFile(connection, schemaOf(schemas, checking), fileTags[checking]);
        // Every file's id must equal the .DAT's id, so files from different tables are never
        // combined.
        if (ids[1] != ids[0] || ids[2] != ids[0])
            failMismatch(tableName);
        checking = 0;
        attached.definition.name = tableName;
        attached.definition.fields = readFields(connection, schemas.dat);
        checking = 1;
        attached.definition.indexes =
            readIndexes(connection, schemas.idx, attached.definition.fields);
        checking = 0;
        // LIMIT 0 runs the full select without fetching rows, which proves that every field and
        // memo lookup in the definition exists.
        connection
            .prepare("SELECT " + selectList(attached.definition, schemas) + " FROM " +
                     sqlite::quoteIdentifier(schemas.dat) + ".records d LIMIT 0")
            .run();
    } catch (const EDatabaseError& error) {
        // Our own messages already say what is wrong; SQLite's are about a damaged file.
        if (std::string_view(error.what()).starts_with("Table '"))
            throw;
        // std::min keeps the index among the three files, because a completed verification loop
        // leaves checking at 3.
        failDamaged(tableName, fileOf(folder, tableName, std::min<std::size_t>(checking, 2)));
    }
    return attached;
}

const TableSchemas TableStore::schemas{"main", "idx", "blb"};

std::unique_ptr<TableStore> TableStore::open(Session& session, const std::filesystem::path& folder,
                                             const std::string& tableName, bool readOnly,
                                             bool exclusive) {
    // Inspecting first reports missing or mixed files before any lock is taken.
    const FileKind kind = inspectFiles(folder, tableName);
    const auto datPath = fileOf(folder, tableName, 0);
    // Files the user may not write are opened for reading; a write then fails with SQLite's error.
    for (std::size_t i = 0; i < 3 && !readOnly; ++i)
        readOnly = ::access(fileOf(folder, tableName, i).c_str(), W_OK) != 0;
    const int lockFd = ::open(datPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (lockFd < 0)
        failMissing(tableName, datPath);
    // With LOCK_NB the call fails at once when a conflicting lock is held: an exclusive lock
    // conflicts with any other lock, a shared one only with an exclusive one.
    if (::flock(lockFd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        ::close(lockFd);
        throw EDatabaseError(cannotOpen(tableName) + "it is in use");
    }
    std::unique_ptr<TableStore> store;
    try {
        // A plain table opens .DAT directly as main; a sealed one starts from an empty in-memory
        // connection that attachSealed fills.
        auto connection = kind == FileKind::Plain ? sqlite::Connection::openFile(datPath, readOnly)
                                                  : sqlite::Connection::inMemory();
        store.reset(new TableStore(std::move(connection), folder, tableName, lockFd, exclusive));
    } catch (const EDatabaseError&) {
        ::close(lockFd);
        failDamaged(tableName, datPath);
    }
    store->attached_ =
        attachTableFiles(store->connection_, session, folder, tableName, schemas, readOnly);
    // FULL synchronous applies only to plain files; sealed tables live in memory and reach the
    // disk through persist.
    if (kind == FileKind::Plain)
        store->connection_.exec("PRAGMA main.synchronous = FULL; PRAGMA idx.synchronous = FULL; "
                                "PRAGMA blb.synchronous = FULL");
    return store;
}

TableStore::TableStore(sqlite::Connection connection, std::filesystem::path folder,
                       std::string tableName, int lockFd, bool exclusive)
    : connection_(std::move(connection)), folder_(std::move(folder)),
      tableName_(std::move(tableName)), lockFd_(lockFd), exclusive_(exclusive) {}

TableStore::~TableStore() {
    ::close(lockFd_);
}

void TableStore::persist() {
    // Plain tables are written through SQLite itself, so only sealed ones need their images
    // written back.
    if (!enciphered())
        return;
    try {
        for (std::size_t i = 0; i < 3; ++i) {
            const std::string image = connection_.serialize(schemaOf(schemas, i));
            // Each schema is serialized, sealed with the parameters and key from open, and written
            // atomically, one file at a time.
            writeFileAtomically(fileOf(folder_, tableName_, i),
                                sealed::seal(image, *attached_.params, *attached_.key));
        }
    } catch (const EFileError& error) {
        throw EDatabaseError(error.message());
    }
    // The lock must follow the new .DAT file, or the next opener would not see it.
    const int newLock = ::open(fileOf(folder_, tableName_, 0).c_str(), O_RDONLY | O_CLOEXEC);
    // The old descriptor is closed only after the new lock is held, so the table is never left
    // unlocked in between.
    if (newLock >= 0 && ::flock(newLock, (exclusive_ ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) {
        ::close(lockFd_);
        lockFd_ = newLock;
    } else if (newLock >= 0) {
        ::close(newLock);
    }
    // Refreshed so the stored signature describes the files just written.
    attached_.signature = filesSignature(folder_, tableName_);
}

} // namespace tidemark::db
