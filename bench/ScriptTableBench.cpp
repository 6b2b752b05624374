#include "bench/BenchScriptTable.h"
#include "engine/script/CopyScriptRecord.h"
#include "engine/script/ScriptTable.h"
#include "platform/tables/Database.h"
#include "platform/tables/Query.h"
#include "platform/tables/Session.h"
#include "platform/tables/Table.h"

#include <chrono>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

namespace {

constexpr int engineCount = 2000;
constexpr int largeEngineCount = 20000;
const std::string password = "bench-password";

using tidemark::bench::ScriptTableFolder;

const ScriptTableFolder& folderOf(int count) {
    static const ScriptTableFolder small(engineCount, password);
    static const ScriptTableFolder large(largeEngineCount, password);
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
