// The script table SE3 through the table component, each beside SQLite's C API doing the same
// work on the same rows in the same run: opening the table and listing the engines' names,
// finding an engine by name with its whole record, and walking every record in index order.
#include "bench/BenchScriptTable.h"
#include "bench/PairedRatio.h"
#include "engine/script/CopyScriptRecord.h"
#include "engine/script/ScriptRecord.h"
#include "engine/script/ScriptTable.h"
#include "engine/text/Text.h"
#include "platform/tables/Database.h"
#include "platform/tables/Query.h"
#include "platform/tables/SealedFile.h"
#include "platform/tables/Session.h"
#include "platform/tables/Table.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <sqlite3.h>

namespace {

using namespace tidemark;
using bench::ScriptTableFolder;

constexpr int kSmall = 2000;
constexpr int kLarge = 20000;
constexpr int kRounds = 7;
constexpr int kLookups = 2000;
const std::string password = "bench-password";

// The names of the engines in index order of the lookups: spread over the whole table.
std::string engineName(int step, int count) {
    return "Engine " + std::to_string((static_cast<long long>(step) * 7919) % count);
}

// A table component on SE3 through SEName, with a session that knows the key.
struct OpenScriptTable {
    explicit OpenScriptTable(const std::filesystem::path& folder) {
        session.addPassword(password);
        database.setDirectory(folder);
        table.setTableName(script_table::tableName);
        table.setIndexName(script_table::indexName);
        table.open();
    }
    db::Session session;
    db::Database database{session};
    db::Table table{database, script_table::componentName};
};

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// SQLite's C API on the three files of SE3, read-only: plain files as they are, or a sealed
// table's images opened into memory, where the table component holds them too.
class RawTable final {
public:
    explicit RawTable(const std::filesystem::path& folder) {
        if (sqlite3_open_v2((folder / "SE3.DAT").c_str(), &db_, SQLITE_OPEN_READONLY, nullptr))
            throw std::runtime_error("cannot open SE3.DAT");
        attach(folder / "SE3.IDX", "idx");
        attach(folder / "SE3.BLB", "blb");
    }
    RawTable(const std::filesystem::path& folder, const std::string& password) {
        if (sqlite3_open(":memory:", &db_))
            throw std::runtime_error("cannot open a database in memory");
        sqlite3_exec(db_, "ATTACH DATABASE ':memory:' AS idx; ATTACH DATABASE ':memory:' AS blb",
                     nullptr, nullptr, nullptr);
        load(folder / "SE3.DAT", "main", password);
        load(folder / "SE3.IDX", "idx", password);
        load(folder / "SE3.BLB", "blb", password);
    }
    ~RawTable() {
        for (sqlite3_stmt* statement : statements_)
            sqlite3_finalize(statement);
        sqlite3_close(db_);
    }
    RawTable(const RawTable&) = delete;
    RawTable& operator=(const RawTable&) = delete;

    sqlite3_stmt* prepare(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        statements_.push_back(statement);
        return statement;
    }

private:
    void load(const std::filesystem::path& file, const char* schema, const std::string& password) {
        std::ifstream in(file, std::ios::binary);
        std::string head(db::sealed::headSize(), '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        const auto header = db::sealed::readHeader(head);
        db::sealed::Key key;
        if (!header || !db::sealed::deriveKey(password, header->params, key))
            throw std::runtime_error("cannot derive the key of " + file.string());
        const std::size_t size = std::filesystem::file_size(file) - db::sealed::imageOffset();
        auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(size));
        in.seekg(static_cast<std::streamoff>(db::sealed::imageOffset()));
        if (bytes == nullptr ||
            !in.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(size)) ||
            !db::sealed::openInPlace(head, key, bytes, size)) {
            sqlite3_free(bytes);
            throw std::runtime_error("cannot open " + file.string());
        }
        if (sqlite3_deserialize(db_, schema, bytes, static_cast<sqlite3_int64>(size),
                                static_cast<sqlite3_int64>(size),
                                SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY))
            throw std::runtime_error(sqlite3_errmsg(db_));
    }

    void attach(const std::filesystem::path& file, const char* schema) {
        sqlite3_stmt* statement = prepare("ATTACH DATABASE ?1 AS " + std::string(schema));
        sqlite3_bind_text(statement, 1, file.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(statement) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db_));
    }

    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
};

void require(bool condition, const char* what) {
    if (!condition)
        throw std::runtime_error(what);
}

// What the main window does when it is shown: open SE3 through SEName, list the engines' names.
int openAndListNames(db::Session& session, const std::filesystem::path& folder) {
    db::Database database(session);
    database.setDirectory(folder);
    db::Table table(database, "SE3Table");
    table.setTableName(script_table::tableName);
    table.setIndexName(script_table::indexName);
    table.open();
    db::Query query(database, "FennickQuery");
    query.setSQL("SELECT Name FROM SE3 ORDER BY Name COLLATE NOCASE");
    query.open();
    int names = 0;
    for (; !query.eof(); query.next())
        names += !query.fieldByName("Name").asString().empty();
    return names;
}

// The same list read from the plain files with SQLite alone.
int rawListNames(const std::filesystem::path& folder) {
    RawTable raw(folder);
    sqlite3_stmt* query = raw.prepare("SELECT Name FROM records ORDER BY Name COLLATE NOCASE");
    int names = 0;
    while (sqlite3_step(query) == SQLITE_ROW)
        names += sqlite3_column_bytes(query, 0) > 0;
    return names;
}

bool openBenchmarks(const ScriptTableFolder& sealed, const ScriptTableFolder& plain) {
    // The key derivation alone, with the settings the sealed table was made with.
    const std::string sealedDat = fileBytes(sealed.path() / "SE3.DAT");
    const auto header = db::sealed::readHeader(sealedDat);
    require(header.has_value(), "SE3.DAT is not sealed");

    db::Session known;
    known.addPassword(password);
    bool met = true;
    auto listed = [](int names) { require(names == kSmall, "not every engine was listed"); };
    met &= bench::report("open 2,000 sealed + list names, new session",
                         bench::summarize(bench::runPaired(
                             kRounds,
                             [&] {
                                 // A new session derives the key from the password, as the
                                 // program's start does.
                                 db::Session session;
                                 session.addPassword(password);
                                 listed(openAndListNames(session, sealed.path()));
                             },
                             [&] {
                                 db::sealed::Key key;
                                 require(db::sealed::deriveKey(password, header->params, key),
                                         "no key");
                                 listed(rawListNames(plain.path()));
                             })),
                         0);
    met &= bench::report("open 2,000 sealed + list names, known key",
                         bench::summarize(bench::runPaired(
                             kRounds, [&] { listed(openAndListNames(known, sealed.path())); },
                             [&] { listed(rawListNames(plain.path())); })),
                         0);
    return met;
}

// The fields of the poll's record copy in the order it reads them, the two memos last.
std::vector<std::string> copiedFields() {
    std::vector<std::string> names = {"Name", "HomePage", "Method1"};
    const auto pairs = [&names](const char* first, const char* second, int count) {
        for (int n = 1; n <= count; ++n) {
            names.push_back(first + std::to_string(n));
            names.push_back(second + std::to_string(n));
        }
    };
    pairs("AString", "AValue", SE3Record::urlPartCount);
    names.push_back("APageLength");
    pairs("BString", "BValue", SE3Record::urlPartCount);
    for (const char* name : {"OffsetField", "OffsetValue", "StartKey", "EndKey", "ReverseStartKey"})
        names.push_back(name);
    pairs("ReplaceThis", "ReplaceWith", SE3Record::replacementCount);
    pairs("TruncStart", "TruncEnd", SE3Record::cutCount);
    for (const char* name :
         {"TagFirst", "WordConnector", "Delay", "Delay2", "IncPlanB", "StartKeyPlanB"})
        names.push_back(name);
    return names;
}

// The records in index order with `fields`, memos found in the .BLB image as the table keeps
// them, in one statement.
std::string walkSql(const std::vector<std::string>& fields, const std::string& condition = {}) {
    std::string columns;
    for (const std::string& field : fields) {
        columns += columns.empty() ? "" : ", ";
        if (field == "IncPlanB" || field == "StartKeyPlanB")
            columns +=
                "(SELECT m.content FROM blb.memos m WHERE m.recno = d.rowid AND m.field = '" +
                field + "')";
        else
            columns += "d.\"" + field + "\"";
    }
    return "SELECT " + columns +
           " FROM idx.keys k JOIN main.records d ON d.rowid = k.recno WHERE k.index_name = "
           "'SEName'" +
           condition + " ORDER BY k.key, k.recno";
}

// Reads a row of walkSql(copiedFields()) into the record and line lists as the record copy
// fills them, column after column.
class RawRecordReader final {
public:
    explicit RawRecordReader(sqlite3_stmt* row) : row_(row) {}

    void text(std::string& member) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row_, column_));
        member.assign(text ? text : "",
                      static_cast<std::size_t>(sqlite3_column_bytes(row_, column_)));
        ++column_;
    }
    void integer(int& member) { member = sqlite3_column_int(row_, column_++); }
    void boolean(bool& member) { member = sqlite3_column_int(row_, column_++) != 0; }
    template <std::size_t N>
    void textPairs(std::array<std::string, N>& first, std::array<std::string, N>& second) {
        for (std::size_t i = 0; i < N; ++i) {
            text(first[i]);
            text(second[i]);
        }
    }
    void lines(text::LineList& list) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row_, column_));
        list.setText(
            {text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(row_, column_))});
        ++column_;
    }

private:
    sqlite3_stmt* row_;
    int column_ = 0;
};

void rawCopyRecord(sqlite3_stmt* row, SE3Record& record, text::LineList& templates,
                   text::LineList& anchors) {
    RawRecordReader read(row);
    read.text(record.Name);
    read.text(record.HomePage);
    read.boolean(record.Method1);
    read.textPairs(record.AString, record.AValue);
    read.integer(record.APageLength);
    read.textPairs(record.BString, record.BValue);
    read.text(record.OffsetField);
    read.integer(record.OffsetValue);
    read.text(record.StartKey);
    read.text(record.EndKey);
    read.text(record.ReverseStartKey);
    read.textPairs(record.ReplaceThis, record.ReplaceWith);
    read.textPairs(record.TruncStart, record.TruncEnd);
    read.boolean(record.TagFirst);
    read.text(record.WordConnector);
    read.integer(record.Delay);
    read.integer(record.Delay2);
    read.lines(templates);
    read.lines(anchors);
}

// What the poll does for each chosen engine: find its record by name and copy the script, beside
// one prepared statement finding the same record and copying the same columns.
bool findKeyBenchmark(const ScriptTableFolder& sealed, int count) {
    OpenScriptTable open(sealed.path());
    RawTable raw(sealed.path(), password);
    sqlite3_stmt* find = raw.prepare(walkSql(copiedFields(), " AND k.key = ?1") + " LIMIT 1");
    SE3Record record;
    text::LineList templates, anchors;
    const auto figures = bench::summarize(bench::runPaired(
        kRounds,
        [&] {
            for (int step = 0; step < kLookups; ++step) {
                require(open.table.findKey(engineName(step, count)), "an engine was not found");
                CopyScriptRecord(open.table, record, templates, anchors);
            }
        },
        [&] {
            for (int step = 0; step < kLookups; ++step) {
                const std::string name = engineName(step, count);
                sqlite3_reset(find);
                sqlite3_bind_text(find, 1, name.c_str(), -1, SQLITE_TRANSIENT);
                require(sqlite3_step(find) == SQLITE_ROW, "an engine was not found");
                rawCopyRecord(find, record, templates, anchors);
            }
        }));
    const std::string name = "find key + copy record, " + std::to_string(count) + " engines";
    return bench::report(name, figures, 0, kLookups, "lookup");
}

// Every record in index order through the table component, beside one prepared statement
// stepping over the same rows: once copying every field of the poll's record copy on both sides,
// once reading Name alone on both sides, the reference selecting Name alone.
bool walkBenchmark(const ScriptTableFolder& sealed) {
    OpenScriptTable open(sealed.path());
    RawTable raw(sealed.path(), password);
    sqlite3_stmt* everyField = raw.prepare(walkSql(copiedFields()));
    sqlite3_stmt* nameAlone = raw.prepare(walkSql({"Name"}));
    SE3Record record;
    text::LineList templates, anchors;
    db::Table& table = open.table;
    const auto ours = [&](const std::function<void()>& read) {
        int walked = 0;
        for (table.first(); !table.eof(); table.next(), ++walked)
            read();
        require(walked == kLarge, "not every record was walked");
    };
    const auto reference = [](sqlite3_stmt* walk, const std::function<void()>& read) {
        int walked = 0;
        sqlite3_reset(walk);
        for (; sqlite3_step(walk) == SQLITE_ROW; ++walked)
            read();
        require(walked == kLarge, "not every record was read");
    };
    const auto copyOurs = [&] { CopyScriptRecord(table, record, templates, anchors); };
    const auto nameOurs = [&] { record.Name = table.fieldByName("Name").asString(); };
    const auto nameFrom = [&](sqlite3_stmt* walk) {
        return [&record, walk] { RawRecordReader(walk).text(record.Name); };
    };
    bool met = bench::report("walk 20,000, record copy / sqlite3 step loop",
                             bench::summarize(bench::runPaired(
                                 kRounds, [&] { ours(copyOurs); },
                                 [&] {
                                     reference(everyField, [&] {
                                         rawCopyRecord(everyField, record, templates, anchors);
                                     });
                                 })),
                             2.0);
    met &= bench::report(
        "walk 20,000, Name / sqlite3 step loop",
        bench::summarize(bench::runPaired(
            kRounds, [&] { ours(nameOurs); }, [&] { reference(nameAlone, nameFrom(nameAlone)); })),
        2.0);
    return met;
}

} // namespace

int main() {
    const ScriptTableFolder sealedSmall(kSmall, password);
    const ScriptTableFolder sealedLarge(kLarge, password);
    const ScriptTableFolder plainSmall(kSmall, "");
    std::printf("median of %d paired rounds, ours and the reference alternating; the references "
                "use SQLite's C API on the same tables' images in memory, or for the opening on "
                "a plain copy\n",
                kRounds);
    bool met = openBenchmarks(sealedSmall, plainSmall);
    met &= findKeyBenchmark(sealedSmall, kSmall);
    met &= findKeyBenchmark(sealedLarge, kLarge);
    met &= walkBenchmark(sealedLarge);
    return met ? 0 : 1;
}
