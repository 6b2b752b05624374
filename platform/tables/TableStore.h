#pragma once

#include "platform/tables/DatabaseTypes.h"
#include "platform/tables/LiveImages.h"
#include "platform/tables/SealedFile.h"
#include "platform/tables/Sqlite.h"
#include "platform/tables/TableFileLease.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tidemark::db {

class Session;

// The schema names under which a table's three files are seen inside one SQLite connection.
struct TableSchemas {
    std::string dat;
    std::string idx;
    std::string blb;
};

// Identity of the three files on disk, to notice that they were replaced.
struct FilesSignature {
    struct One {
        unsigned long long device = 0, inode = 0, size = 0;
        long long modified = 0;
        bool operator==(const One&) const = default;
    };
    One dat, idx, blb;
    bool operator==(const FilesSignature&) const = default;
};
FilesSignature filesSignature(const std::filesystem::path& folder, const std::string& tableName);

// What attaching a table's files found out.
struct AttachedTable {
    TableDef definition;
    FilesSignature signature;
    // Set for an enciphered table: what a write needs to seal the files again.
    std::optional<sealed::KeyParams> params;
    std::optional<sealed::Key> key;
    // Set for an enciphered table: the seals of its three files (see LiveImages).
    std::string seals;
};

// Makes a table's files visible in `connection` under `schemas` after checking that all three are
// present, of one kind, undamaged and of the same table. Plain files are attached read-only unless
// `schemas.dat` is "main" (then TableStore::open opened the connection on the .DAT file itself);
// enciphered files are opened in memory. Fails with EDatabaseError; writes nothing.
AttachedTable attachTableFiles(sqlite::Connection& connection, Session& session,
                               const std::filesystem::path& folder, const std::string& tableName,
                               const TableSchemas& schemas, bool readOnly);

// The text of memo `field` of the record "d", looked up in the .BLB schema within the statement.
std::string memoColumn(const std::string& field, const std::string& blbSchema);

// The SELECT list of a table's fields in their order, memos taken from the .BLB schema, over the
// records table aliased "d".
std::string selectList(const TableDef& definition, const TableSchemas& schemas);

// The open files of a table component: its own connection, with the .DAT file as "main" (plain
// tables, so a commit spans the three files atomically) or in memory (enciphered tables, written
// back whole by persist()), and a lock that keeps other components out while it is open.
class TableStore final {
public:
    static const TableSchemas schemas;

    static std::unique_ptr<TableStore> open(Session& session, const std::filesystem::path& folder,
                                            const std::string& tableName, bool readOnly,
                                            bool exclusive);
    ~TableStore();
    TableStore(const TableStore&) = delete;
    TableStore& operator=(const TableStore&) = delete;

    sqlite::Connection& connection() { return connection_; }
    const TableDef& definition() const { return attached_.definition; }
    bool enciphered() const { return attached_.key.has_value(); }

    // Writes an enciphered table's files back after a commit; nothing to do for plain ones.
    void persist();

private:
    TableStore(sqlite::Connection connection, std::filesystem::path folder, std::string tableName,
               std::unique_ptr<TableFileLease> lease, TableAccess access);

    sqlite::Connection connection_;
    std::filesystem::path folder_;
    std::string tableName_;
    std::unique_ptr<TableFileLease> lease_;
    TableAccess access_;
    AttachedTable attached_;
    // What other components of the session may copy while this one leaves it unchanged.
    std::shared_ptr<LiveImage> liveImage_;
};

} // namespace tidemark::db
