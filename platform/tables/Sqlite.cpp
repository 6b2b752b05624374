/*
 * Wraps SQLite connections and prepared statements so that every error becomes EDatabaseError.
 * Each handle comes from openHandle(), which turns off memory statistics once per process, skips
 * SQLite's per-connection mutex and stops stored schema from running. A Statement borrows its
 * connection's raw handle and finalizes only its own statement. Database images move into and out
 * of in-memory schemas through deserialize, serialize and image.
 */
#include "platform/tables/Sqlite.h"

#include "platform/Exceptions.h"

#include <cstring>
#include <memory>
#include <utility>

#include <sqlite3.h>

namespace tidemark::db::sqlite {

namespace {

// Prefers the connection's message, which describes the failed call; with no connection, or no
// message, it falls back to SQLite's generic text for the code.
[[noreturn]] void fail(sqlite3* db, int code) {
    const char* message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    throw EDatabaseError(message != nullptr ? message : sqlite3_errstr(code));
}

// SQLite URIs need '%', '?' and '#' escaped; the rest of a path may stand as it is.
std::string fileUri(const std::filesystem::path& path, bool readOnly) {
    // Each of the three characters becomes '%' and two uppercase hex digits of its byte, so '#'
    // (0x23) gives "%23". Neither mode=rw nor mode=ro creates a missing file.
    std::string uri = "file:";
    for (char c : std::filesystem::absolute(path).string()) {
        if (c == '%' || c == '?' || c == '#') {
            static const char hex[] = "0123456789ABCDEF";
            uri += '%';
            uri += hex[static_cast<unsigned char>(c) >> 4];
            uri += hex[static_cast<unsigned char>(c) & 15];
        } else {
            uri += c;
        }
    }
    return uri + (readOnly ? "?mode=ro" : "?mode=rw");
}

// SQLite's count of the memory it uses takes a global lock on every allocation, and a record
// read allocates per field; nothing here asks for the count. Only possible before SQLite starts.
void skipMemoryStatistics() {
    // The lambda runs once per process, before the first open, since sqlite3_config is refused
    // once SQLite has initialized; its result is ignored.
    static const bool done = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)done;
}

sqlite3* openHandle(const std::string& name, int flags) {
    skipMemoryStatistics();
    sqlite3* db = nullptr;
    // A connection is used by one thread only (the program's tables live on its window thread):
    // SQLite need not lock it for every call, which a walk makes per field.
    const int code =
        sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        // The message is copied before sqlite3_close frees the handle that owns it; SQLite can
        // hand back a handle even when opening fails, so it is closed either way.
        const std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        sqlite3_close(db);
        throw EDatabaseError(message);
    }
    sqlite3_extended_result_codes(db, 1);
    // Table files may come from elsewhere (a download, another program): nothing stored in them
    // may run on its own. Triggers and views inside the files stay dead (our own TEMP views still
    // work), schema functions are untrusted, and the files cannot be corrupted through SQL.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    return db;
}

} // namespace

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

// The source keeps db_ but loses stmt_, and finalizing null does nothing, so only the new object
// finalizes the statement.
Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {}

void Statement::check(int resultCode) const {
    if (resultCode != SQLITE_OK)
        fail(db_, resultCode);
}

void Statement::bind(int number, const Value& value) {
    if (const auto* integer = std::get_if<long long>(&value))
        bindInteger(number, *integer);
    else if (const auto* real = std::get_if<double>(&value))
        check(sqlite3_bind_double(stmt_, number, *real));
    else if (const auto* text = std::get_if<std::string>(&value))
        bindText(number, *text);
    else
        bindNull(number);
}

void Statement::bindText(int number, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so `value` need not outlive
    // it; the explicit length needs no terminator.
    check(sqlite3_bind_text64(stmt_, number, value.data(), value.size(), SQLITE_TRANSIENT,
                              SQLITE_UTF8));
}

void Statement::bindInteger(int number, long long value) {
    check(sqlite3_bind_int64(stmt_, number, value));
}

void Statement::bindNull(int number) {
    check(sqlite3_bind_null(stmt_, number));
}

bool Statement::step() {
    const int code = sqlite3_step(stmt_);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    // The message belongs to the failed step; reset afterwards so the statement can be reused.
    const std::string message = sqlite3_errmsg(db_);
    sqlite3_reset(stmt_);
    throw EDatabaseError(message);
}

void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() {
    // Bindings are cleared too, so a reused statement never carries a value from its last run;
    // unbound parameters read as NULL.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const {
    return sqlite3_column_count(stmt_);
}

std::string Statement::columnName(int column) const {
    const char* name = sqlite3_column_name(stmt_, column);
    return name != nullptr ? name : "";
}

std::string Statement::columnDeclType(int column) const {
    const char* type = sqlite3_column_decltype(stmt_, column);
    return type != nullptr ? type : "";
}

Value Statement::column(int column) const {
    // Read through one value, not three column calls: connections are opened without SQLite's
    // locking, so the column's value may be read directly.
    sqlite3_value* value = sqlite3_column_value(stmt_, column);
    // Any type other than integer, float or null, BLOB included, is returned as text;
    // sqlite3_value_text comes before sqlite3_value_bytes so the count is that of the converted
    // text.
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return static_cast<long long>(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    case SQLITE_NULL:
        return std::monostate{};
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        const int size = sqlite3_value_bytes(value);
        return text != nullptr ? std::string(text, static_cast<std::size_t>(size)) : std::string();
    }
    }
}

long long Statement::columnInteger(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string Statement::columnText(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    return text != nullptr ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

Connection Connection::inMemory() {
    return Connection(openHandle(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
}

Connection Connection::openFile(const std::filesystem::path& path, bool readOnly) {
    return Connection(openHandle(fileUri(path, readOnly),
                                 readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE));
}

Connection::~Connection() {
    // Accepts null, as a move leaves behind; with Statements still alive, sqlite3_close_v2
    // postpones the close until they are finalized.
    sqlite3_close_v2(db_);
}

Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

void Connection::exec(const std::string& sql) {
    char* error = nullptr;
    const int code = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
    if (code != SQLITE_OK) {
        // The message is allocated by SQLite, so it is copied before sqlite3_free releases it.
        const std::string message = error != nullptr ? error : sqlite3_errstr(code);
        sqlite3_free(error);
        throw EDatabaseError(message);
    }
}

Statement Connection::prepare(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    const int code =
        sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (code != SQLITE_OK)
        fail(db_, code);
    // Text holding only whitespace or comments prepares without error yet yields no statement,
    // which is refused here.
    if (stmt == nullptr)
        throw EDatabaseError("The SQL text holds no statement");
    return Statement(db_, stmt);
}

void Connection::attachFile(const std::string& schema, const std::filesystem::path& path,
                            bool readOnly) {
    // The URI is bound as a parameter, so the path needs no SQL quoting; the schema name cannot be
    // bound and is quoted as an identifier.
    Statement attach = prepare("ATTACH DATABASE ?1 AS " + quoteIdentifier(schema));
    attach.bindText(1, fileUri(path, readOnly));
    attach.run();
}

void Connection::attachMemory(const std::string& schema) {
    exec("ATTACH DATABASE ':memory:' AS " + quoteIdentifier(schema));
}

void Connection::detach(const std::string& schema) {
    exec("DETACH DATABASE " + quoteIdentifier(schema));
}

void Connection::deserialize(const std::string& schema, std::string_view image) {
    deserializeFilled(schema, image.size(), [&](unsigned char* buffer) {
        if (!image.empty())
            std::memcpy(buffer, image.data(), image.size());
        return true;
    });
}

bool Connection::deserializeFilled(const std::string& schema, std::size_t size,
                                   const std::function<bool(unsigned char*)>& fill) {
    std::unique_ptr<unsigned char, decltype(&sqlite3_free)> buffer(
        static_cast<unsigned char*>(sqlite3_malloc64(size)), &sqlite3_free);
    // sqlite3_malloc64(0) returns null, so a null buffer is a failure only when `size` is nonzero.
    if (buffer == nullptr && size > 0)
        throw EDatabaseError("Out of memory");
    // When fill returns false or throws, the unique_ptr frees the buffer and SQLite is never
    // called, so `schema` keeps its content.
    if (!fill(buffer.get()))
        return false;
    // SQLite owns the buffer from here on, also when the call fails.
    const int code =
        sqlite3_deserialize(db_, schema.c_str(), buffer.release(), static_cast<sqlite3_int64>(size),
                            static_cast<sqlite3_int64>(size),
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
    // With FREEONCLOSE and RESIZEABLE, SQLite frees the buffer with sqlite3_free and may
    // reallocate it as the database grows, which is why it came from sqlite3_malloc64.
    if (code != SQLITE_OK)
        fail(db_, code);
    return true;
}

std::string Connection::serialize(const std::string& schema) const {
    sqlite3_int64 size = 0;
    // Without flags SQLite returns a fresh copy of its own, which is copied into the string and
    // then freed; null means no such schema or no memory.
    unsigned char* image = sqlite3_serialize(db_, schema.c_str(), &size, 0);
    if (image == nullptr)
        throw EDatabaseError("Cannot copy the database image of '" + schema + "'");
    std::string bytes(reinterpret_cast<const char*>(image), static_cast<std::size_t>(size));
    sqlite3_free(image);
    return bytes;
}

std::string_view Connection::image(const std::string& schema) const {
    sqlite3_int64 size = 0;
    // NOCOPY returns SQLite's own buffer, which must not be freed; it is null when the schema is
    // not held in one contiguous buffer, such as a file on disk, and an empty view then comes
    // back.
    const unsigned char* image =
        sqlite3_serialize(db_, schema.c_str(), &size, SQLITE_SERIALIZE_NOCOPY);
    if (image == nullptr)
        return {};
    return {reinterpret_cast<const char*>(image), static_cast<std::size_t>(size)};
}

long long Connection::totalChanges() const {
    return sqlite3_total_changes64(db_);
}

bool Connection::inTransaction() const {
    return sqlite3_get_autocommit(db_) == 0;
}

long long Connection::lastInsertRowid() const {
    return sqlite3_last_insert_rowid(db_);
}

std::string quoteIdentifier(std::string_view identifier) {
    // Doubles each double quote inside, so a"b becomes "a""b"; other characters pass unchanged.
    std::string result = "\"";
    for (char c : identifier) {
        result += c;
        if (c == '"')
            result += '"';
    }
    return result + "\"";
}

} // namespace tidemark::db::sqlite
