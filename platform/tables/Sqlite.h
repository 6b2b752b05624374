#pragma once

#include "platform/tables/Field.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// A thin RAII layer over SQLite's C API. Every failure becomes EDatabaseError with SQLite's own
// message, so callers never look at result codes.
namespace tidemark::db::sqlite {

class Statement final {
public:
    Statement(sqlite3* connection, sqlite3_stmt* statement) : db_(connection), stmt_(statement) {}
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int number, const Value& value);
    void bindText(int number, std::string_view value);
    void bindInteger(int number, long long value);
    void bindNull(int number);

    // True while a row is available.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    void reset();

    int columnCount() const;
    std::string columnName(int column) const;
    // The declared type of a result column that comes straight from a table column, else "".
    std::string columnDeclType(int column) const;
    Value column(int column) const;
    long long columnInteger(int column) const;
    std::string columnText(int column) const;

private:
    void check(int resultCode) const;

    sqlite3* db_;
    sqlite3_stmt* stmt_;
};

class Connection final {
public:
    // A private in-memory database.
    static Connection inMemory();
    // An existing database file; never creates one.
    static Connection openFile(const std::filesystem::path& path, bool readOnly);

    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&&) = delete;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return db_; }

    void exec(const std::string& sql);
    Statement prepare(const std::string& sql);

    // Attaches an existing file (never created) or an empty in-memory database as `schema`.
    void attachFile(const std::string& schema, const std::filesystem::path& path, bool readOnly);
    void attachMemory(const std::string& schema);
    void detach(const std::string& schema);

    // Replaces the content of `schema` (an in-memory database) by a database image.
    void deserialize(const std::string& schema, std::string_view image);
    // The same with an image of `size` bytes that `fill` writes straight into SQLite's memory;
    // false, and `schema` unchanged, when `fill` fails (or throws, which passes on).
    bool deserializeFilled(const std::string& schema, std::size_t size,
                           const std::function<bool(unsigned char*)>& fill);
    // The database image of `schema`, as it would be stored in a file.
    std::string serialize(const std::string& schema) const;
    // The image of `schema` (an in-memory database) where it lies, valid until the next change;
    // empty when it lies in no one piece of memory.
    std::string_view image(const std::string& schema) const;
    // Rows changed since the connection opened, also by statements rolled back.
    long long totalChanges() const;
    bool inTransaction() const;

    long long lastInsertRowid() const;

private:
    explicit Connection(sqlite3* connection) : db_(connection) {}

    sqlite3* db_;
};

// Quotes an identifier for SQL ("a""b").
std::string quoteIdentifier(std::string_view identifier);

} // namespace tidemark::db::sqlite
