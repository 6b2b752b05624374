#include "engine/script/CopyScriptRecord.h"
#include "engine/script/ScriptTable.h"
#include "platform/tables/Database.h"
#include "platform/tables/Query.h"
#include "platform/tables/Session.h"
#include "platform/tables/Table.h"
#include "platform/tables/TableFiles.h"

#include <chrono>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <stdlib.h>

namespace {

constexpr int engineCount = 2000;
constexpr int largeEngineCount = 20000;
const std::string password = "bench-password";

// A temporary folder holding an enciphered SE3 of `count` engines with realistic scripts.
class ScriptTableFolder final {
public:
    explicit ScriptTableFolder(int count = engineCount) : count_(count) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tidemark-bench-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder");
        path_ = pattern;
        build();
    }
    ~ScriptTableFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    void build() {
        using namespace tidemark;
        db::createTableFiles(path_, script_table::definition(),
                             db::Encipherment{password, db::KeyStrength::Interactive});
        db::Session session;
        session.addPassword(password);
        db::Database database(session);
        database.setDirectory(path_);
        db::Table table(database, "SE3Table");
        table.setTableName(script_table::tableName);
        table.open();
        table.startTransaction();
        for (int i = 0; i < count_; ++i) {
            const std::string n = std::to_string(i);
            table.append();
            table.fieldByName("Name").setAsString("Engine " + n);
            table.fieldByName("HomePage").setAsString("http://engine" + n + ".test/");
            table.fieldByName("Method1").setAsBoolean(i % 2 == 0);
            table.fieldByName("AString1").setAsString("http://engine" + n + ".test/search?q=");
            table.fieldByName("AValue1").setAsString("[SEARCHTERM]");
            table.fieldByName("AString2").setAsString("&num=");
            table.fieldByName("AValue2").setAsString("[PAGELENGTH]");
            table.fieldByName("APageLength").setAsInteger(10);
            table.fieldByName("StartKey").setAsString("<a class=\"next\" href=\"");
            table.fieldByName("EndKey").setAsString("\"");
            table.fieldByName("TruncStart1").setAsString("[START]");
            table.fieldByName("TruncEnd1").setAsString("<div id=\"results\">");
            table.fieldByName("WordConnector").setAsString("+");
            table.fieldByName("Delay").setAsInteger(500);
            table.fieldByName("Delay2").setAsInteger(1500);
            table.fieldByName("IncPlanB").setAsString("<li class=\"g\">\r\n<div class=\"r\">\r\n");
            table.fieldByName("StartKeyPlanB").setAsString("Next\r\nMore results\r\n");
            table.fieldByName("Country").setAsString(i % 3 == 0 ? "UK" : "International");
            table.fieldByName("Notes").setAsString("Script of engine " + n + ".");
            table.post();
        }
        table.commit();
    }

    int count_;
    std::filesystem::path path_;
};

const ScriptTableFolder& folderOf(int count) {
    static const ScriptTableFolder small(engineCount);
    static const ScriptTableFolder large(largeEngineCount);
    return count == engineCount ? small : large;
}

// SE3 opened through SEName by the main window's component, with a session that knows the key.
struct OpenScriptTable {
    explicit OpenScriptTable(int count) {
        using namespace tidemark;
        session.addPassword(password);
        database.setDirectory(folderOf(count).path());
        table.setTableName(script_table::tableName);
        table.setIndexName(script_table::indexName);
        table.open();
    }
    tidemark::db::Session session;
    tidemark::db::Database database{session};
    tidemark::db::Table table{database, tidemark::script_table::componentName};
};

// What the main window does when it is shown: open SE3 through SEName, list the engines' names.
int openAndListNames(tidemark::db::Session& session, const std::filesystem::path& folder) {
    using namespace tidemark;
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

void BM_OpenScriptTableAndListNames_NewSession(benchmark::State& state) {
    const ScriptTableFolder& folder = folderOf(engineCount);
    for (auto _ : state) {
        // A new session derives the key from the password, as the program's start does.
        tidemark::db::Session session;
        session.addPassword(password);
        if (openAndListNames(session, folder.path()) != engineCount)
            state.SkipWithError("not every engine was listed");
    }
}

void BM_OpenScriptTableAndListNames_KnownKey(benchmark::State& state) {
    const ScriptTableFolder& folder = folderOf(engineCount);
    tidemark::db::Session session;
    session.addPassword(password);
    for (auto _ : state)
        if (openAndListNames(session, folder.path()) != engineCount)
            state.SkipWithError("not every engine was listed");
}

// What the poll does for each chosen engine: find its record by name and copy the script. The
// cost must not grow with the table (2,000 against 20,000 engines).
void BM_FindKeyAndCopyRecord(benchmark::State& state) {
    using namespace tidemark;
    const int count = static_cast<int>(state.range(0));
    OpenScriptTable open(count);
    db::Table& table = open.table;
    SE3Record record;
    text::LineList templates, anchors;
    unsigned long long step = 0;
    for (auto _ : state) {
        const std::string name = "Engine " + std::to_string((step++ * 7919) % count);
        if (!table.findKey(name)) {
            state.SkipWithError("an engine was not found");
            break;
        }
        CopyScriptRecord(table, record, templates, anchors);
        benchmark::DoNotOptimize(record.Name.data());
    }
}

// Walking every record of a 20,000-engine table through the table component, reading each whole
// record, beside one SQL query reading the same rows in the same run.
void BM_WalkRecordsAgainstOneQuery(benchmark::State& state) {
    using namespace tidemark;
    OpenScriptTable open(largeEngineCount);
    db::Table& table = open.table;
    double walkSeconds = 0, querySeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int walked = 0;
        for (table.first(); !table.eof(); table.next())
            walked += !table.fieldByName("Name").asString().empty();
        walkSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        start = std::chrono::steady_clock::now();
        db::Query query(open.database, "WalkQuery");
        query.setSQL("SELECT * FROM SE3 ORDER BY Name");
        query.open();
        int read = 0;
        for (; !query.eof(); query.next())
            read += !query.fieldByName("Name").asString().empty();
        querySeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (walked != largeEngineCount || read != largeEngineCount)
            state.SkipWithError("not every record was read");
    }
    const auto rounds = static_cast<double>(state.iterations());
    state.counters["walk_ms"] = 1000 * walkSeconds / rounds;
    state.counters["query_ms"] = 1000 * querySeconds / rounds;
    state.counters["x_query"] = walkSeconds / querySeconds;
}

BENCHMARK(BM_OpenScriptTableAndListNames_NewSession)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenScriptTableAndListNames_KnownKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindKeyAndCopyRecord)
    ->Arg(engineCount)
    ->Arg(largeEngineCount)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkRecordsAgainstOneQuery)->Unit(benchmark::kMillisecond);

} // namespace
