#include "platform/tables/TableStore.h"

#include "platform/Exceptions.h"
#include "platform/files/AtomicFile.h"
#include "platform/tables/KeyCache.h"
#include "platform/tables/LiveImages.h"
#include "platform/tables/Session.h"
#include "platform/tables/TableFileLease.h"
#include "platform/tables/TableFormat.h"

#include <array>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace tidemark::db {

namespace {

constexpr std::array<const char*, 3> extensions = {".DAT", ".IDX", ".BLB"};
constexpr std::array<const char*, 3> fileTags = {"DAT", "IDX", "BLB"};
constexpr std::string_view sqliteMagic{"SQLite format 3\0", 16};

enum class FileKind { Plain, Sealed };

std::filesystem::path fileOf(const std::filesystem::path& folder, const std::string& table,
                             std::size_t which) {
    return folder / (table + extensions[which]);
}

std::string cannotOpen(const std::string& table) {
    return "Table '" + table + "' cannot be opened: ";
}

[[noreturn]] void failDamaged(const std::string& table, const std::filesystem::path& path) {
    throw EDatabaseError(cannotOpen(table) + "the file '" + path.string() + "' is damaged");
}

[[noreturn]] void failPassword(const std::string& table) {
    throw EDatabaseError(cannotOpen(table) + "the password is missing or wrong");
}

[[noreturn]] void failInUse(const std::string& table) {
    throw EDatabaseError(cannotOpen(table) + "it is in use");
}

// SQLite's message when another connection holds a lock that keeps this one out.
constexpr std::string_view busyMessage = "database is locked";

[[noreturn]] void failMismatch(const std::string& table) {
    throw EDatabaseError(cannotOpen(table) + "its files do not belong together");
}

// All three files present and of one kind; otherwise the open fails before anything is read.
FileKind inspectFiles(const TableFileLease& files, const std::filesystem::path& folder,
                      const std::string& table) {
    std::array<FileKind, 3> kinds{};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto path = fileOf(folder, table, i);
        const std::string prefix = files.readPrefix(i, sqliteMagic.size());
        if (prefix == sqliteMagic)
            kinds[i] = FileKind::Plain;
        else if (sealed::looksSealed(prefix))
            kinds[i] = FileKind::Sealed;
        else
            failDamaged(table, path);
    }
    if (kinds[1] != kinds[0] || kinds[2] != kinds[0])
        failMismatch(table);
    return kinds[0];
}

std::optional<sealed::Key> keyFromSession(Session& session, const sealed::KeyParams& params,
                                          std::string_view file) {
    for (const std::string& password : session.passwords()) {
        const auto key = session.keyCache().keyFor(password, params);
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
    if (!header || !sealed::acceptable(header->params))
        failDamaged(table, path);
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

// Structure (of a plain file) and identity of one attached file; returns the table id it carries.
// An enciphered file's image is not walked page by page: its box opened with the table's key, so
// the image is byte for byte what a holder of the key (this program or the table builder) sealed
// from an SQLite connection, and the walk would cost as much as reading every record again.
std::string verifyFile(sqlite::Connection& connection, const std::string& schema,
                       const char* fileTag, bool checkStructure) {
    if (checkStructure) {
        auto check =
            connection.prepare("PRAGMA " + sqlite::quoteIdentifier(schema) + ".quick_check");
        if (!check.step() || check.columnText(0) != "ok")
            throw EDatabaseError("integrity");
    }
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

// A writer that died mid-transaction leaves a journal that only a read-write connection can roll
// back; a reader would otherwise take the table for damaged. A rollback that fails (files the
// user may not write, a full disk) says so; one kept out by a live writer leaves the table's
// "in use" to the attach that follows.
void recoverInterruptedWrite(const std::filesystem::path& folder, const std::string& table) {
    bool journalLeft = false;
    for (std::size_t i = 0; i < 3; ++i)
        journalLeft = journalLeft ||
                      ::access((fileOf(folder, table, i).string() + "-journal").c_str(), F_OK) == 0;
    if (!journalLeft)
        return;
    try {
        auto writer = sqlite::Connection::openFile(fileOf(folder, table, 0), false);
        writer.attachFile("idx", fileOf(folder, table, 1), false);
        writer.attachFile("blb", fileOf(folder, table, 2), false);
        // The first read of each file rolls its journal back.
        writer.exec("SELECT count(*) FROM main.sqlite_master; SELECT count(*) FROM "
                    "idx.sqlite_master; SELECT count(*) FROM blb.sqlite_master");
    } catch (const EDatabaseError& error) {
        if (std::string_view(error.what()) != busyMessage)
            throw EDatabaseError(cannotOpen(table) +
                                 "an interrupted write could not be rolled back (" + error.what() +
                                 ")");
    }
}

void attachPlain(sqlite::Connection& connection, const std::filesystem::path& folder,
                 const std::string& table, const TableSchemas& schemas, bool readOnly) {
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string& schema = schemaOf(schemas, i);
        if (schema != "main")
            connection.attachFile(schema, fileOf(folder, table, i), readOnly);
    }
}

// The key from the files' first bytes, and the seals they show.
std::string findSealedKey(Session& session, const TableFileLease& files,
                          const std::filesystem::path& folder, const std::string& table,
                          AttachedTable& attached) {
    std::string seals;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string head = files.readPrefix(i, sealed::headSize());
        if (!attached.key || !sealed::keyFits(head, *attached.key)) {
            attached.key = findKey(session, table, fileOf(folder, table, i), head);
            attached.params = sealed::readHeader(head)->params;
        }
        seals += sealed::imageSeal(head);
    }
    return seals;
}

// Copies the images that an open component holds of the same files; false when they do not lie
// in memory as one piece each.
bool copyLiveImage(sqlite::Connection& connection, const LiveImage& live,
                   const TableSchemas& schemas) {
    std::array<std::string_view, 3> images;
    for (std::size_t i = 0; i < 3; ++i) {
        images[i] = live.connection->image(schemaOf(TableStore::schemas, i));
        if (images[i].empty())
            return false;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string& schema = schemaOf(schemas, i);
        if (schema != "main")
            connection.attachMemory(schema);
        connection.deserialize(schema, images[i]);
    }
    return true;
}

void openSealedFile(sqlite::Connection& connection, const TableFileLease& files,
                    const std::filesystem::path& folder, const std::string& table,
                    const std::string& schema, std::size_t i, AttachedTable& attached) {
    const auto path = fileOf(folder, table, i);
    // A file of another size than its image is damaged; reading it whole first would cost its
    // size in memory however large it claims to be.
    const std::uint64_t fileSize = files.size(i);
    const std::string head = files.readPrefix(i, sealed::headSize());
    if (!sealed::sizeFits(head, *attached.key, fileSize))
        failDamaged(table, path);
    const auto size = static_cast<std::size_t>(fileSize - sealed::imageOffset());
    if (schema != "main")
        connection.attachMemory(schema);
    bool opened = false;
    try {
        // Read and opened straight in SQLite's memory: an image is not copied on its way in.
        opened = connection.deserializeFilled(schema, size, [&](unsigned char* image) {
            return files.read(i, sealed::imageOffset(), reinterpret_cast<char*>(image), size) ==
                       size &&
                   sealed::openInPlace(head, *attached.key, image, size);
        });
    } catch (const EDatabaseError& error) {
        if (std::string_view(error.what()).starts_with("Table '"))
            throw;
        failDamaged(table, path);
    }
    if (!opened)
        failDamaged(table, path);
    attached.seals += sealed::imageSeal(head);
}

// The images of a sealed table: copied from an open component that holds the files' images
// unchanged (its images are the ones sealed, whatever may have happened to the files' bytes
// since), else opened from the files.
void attachSealed(sqlite::Connection& connection, Session& session, const TableFileLease& files,
                  const std::filesystem::path& folder, const std::string& table,
                  const TableSchemas& schemas, AttachedTable& attached) {
    const std::string seals = findSealedKey(session, files, folder, table, attached);
    const auto live = session.liveImages().unchangedImage(seals);
    if (live && copyLiveImage(connection, *live, schemas)) {
        attached.seals = seals;
        return;
    }
    for (std::size_t i = 0; i < 3; ++i)
        openSealedFile(connection, files, folder, table, schemaOf(schemas, i), i, attached);
}

} // namespace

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

std::string memoColumn(const std::string& field, const std::string& blbSchema) {
    std::string literal = "'";
    for (const char c : field)
        literal += c == '\'' ? std::string("''") : std::string(1, c);
    return "(SELECT m.content FROM " + sqlite::quoteIdentifier(blbSchema) +
           ".memos m WHERE m.recno = d.rowid AND m.field = " + literal + "')";
}

std::string selectList(const TableDef& definition, const TableSchemas& schemas) {
    std::string list;
    for (const FieldDef& field : definition.fields) {
        if (!list.empty())
            list += ", ";
        const std::string name = sqlite::quoteIdentifier(field.name);
        if (field.kind == FieldKind::Memo)
            list += memoColumn(field.name, schemas.blb) + " AS " + name;
        else
            list += "d." + name + " AS " + name;
    }
    return list;
}

AttachedTable attachTableFiles(sqlite::Connection& connection, Session& session,
                               const std::filesystem::path& folder, const std::string& tableName,
                               const TableSchemas& schemas, bool readOnly) {
    AttachedTable attached;
    // Shares the descriptors of any component that has the table open (see TableFileLease).
    const TableFileLease files(folder, tableName, TableAccess::Inspect);
    const FileKind kind = inspectFiles(files, folder, tableName);
    attached.signature = filesSignature(folder, tableName);
    std::size_t checking = 0;
    try {
        if (kind == FileKind::Plain && readOnly)
            recoverInterruptedWrite(folder, tableName);
        if (kind == FileKind::Plain)
            attachPlain(connection, folder, tableName, schemas, readOnly);
        else
            attachSealed(connection, session, files, folder, tableName, schemas, attached);
        std::array<std::string, 3> ids;
        for (checking = 0; checking < 3; ++checking)
            ids[checking] = verifyFile(connection, schemaOf(schemas, checking), fileTags[checking],
                                       kind == FileKind::Plain);
        if (ids[1] != ids[0] || ids[2] != ids[0])
            failMismatch(tableName);
        checking = 0;
        attached.definition.name = tableName;
        attached.definition.fields = readFields(connection, schemas.dat);
        checking = 1;
        attached.definition.indexes =
            readIndexes(connection, schemas.idx, attached.definition.fields);
        checking = 0;
        connection
            .prepare("SELECT " + selectList(attached.definition, schemas) + " FROM " +
                     sqlite::quoteIdentifier(schemas.dat) + ".records d LIMIT 0")
            .run();
    } catch (const EDatabaseError& error) {
        // Our own messages already say what is wrong; SQLite's are about a damaged file, unless
        // another process is writing the files just now.
        if (std::string_view(error.what()).starts_with("Table '"))
            throw;
        if (std::string_view(error.what()) == busyMessage)
            failInUse(tableName);
        failDamaged(tableName, fileOf(folder, tableName, std::min<std::size_t>(checking, 2)));
    }
    return attached;
}

const TableSchemas TableStore::schemas{"main", "idx", "blb"};

std::unique_ptr<TableStore> TableStore::open(Session& session, const std::filesystem::path& folder,
                                             const std::string& tableName, bool readOnly,
                                             bool exclusive) {
    const TableAccess access = exclusive ? TableAccess::Exclusive : TableAccess::Shared;
    auto lease = std::make_unique<TableFileLease>(folder, tableName, access);
    const FileKind kind = inspectFiles(*lease, folder, tableName);
    // Files the user may not write are opened for reading; a write then fails with SQLite's error.
    for (std::size_t i = 0; i < 3 && !readOnly; ++i)
        readOnly = ::access(fileOf(folder, tableName, i).c_str(), W_OK) != 0;
    const auto datPath = fileOf(folder, tableName, 0);
    std::unique_ptr<TableStore> store;
    try {
        auto connection = kind == FileKind::Plain ? sqlite::Connection::openFile(datPath, readOnly)
                                                  : sqlite::Connection::inMemory();
        store.reset(
            new TableStore(std::move(connection), folder, tableName, std::move(lease), access));
    } catch (const EDatabaseError&) {
        failDamaged(tableName, datPath);
    }
    store->attached_ =
        attachTableFiles(store->connection_, session, folder, tableName, schemas, readOnly);
    if (store->enciphered()) {
        store->liveImage_ = std::make_shared<LiveImage>(
            LiveImage{&store->connection_, store->connection_.totalChanges()});
        session.liveImages().offer(store->attached_.seals, store->liveImage_);
    }
    if (kind == FileKind::Plain)
        store->connection_.exec("PRAGMA main.synchronous = FULL; PRAGMA idx.synchronous = FULL; "
                                "PRAGMA blb.synchronous = FULL");
    return store;
}

TableStore::TableStore(sqlite::Connection connection, std::filesystem::path folder,
                       std::string tableName, std::unique_ptr<TableFileLease> lease,
                       TableAccess access)
    : connection_(std::move(connection)), folder_(std::move(folder)),
      tableName_(std::move(tableName)), lease_(std::move(lease)), access_(access) {}

TableStore::~TableStore() = default;

void TableStore::persist() {
    if (!enciphered())
        return;
    try {
        for (std::size_t i = 0; i < 3; ++i) {
            const std::string image = connection_.serialize(schemaOf(schemas, i));
            writeFileAtomically(fileOf(folder_, tableName_, i),
                                sealed::seal(image, *attached_.params, *attached_.key));
        }
    } catch (const EFileError& error) {
        throw EDatabaseError(error.message());
    }
    // The lock must follow the new files, or the next opener would not see it.
    try {
        lease_ = std::make_unique<TableFileLease>(folder_, tableName_, access_);
    } catch (const EDatabaseError&) {
        // Another process took the new files at once; the old lock stays until close.
    }
    attached_.signature = filesSignature(folder_, tableName_);
}

} // namespace tidemark::db
