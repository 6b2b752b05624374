#include "bench/BenchScriptTable.h"
#include "engine/script/ScriptTable.h"
#include "platform/tables/Database.h"
#include "platform/tables/Query.h"
#include "platform/tables/Session.h"
#include "platform/tables/Table.h"

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

namespace {

constexpr int engineCount = 2000;
const std::string password = "bench-password";

// The bench's table, built once.
const std::filesystem::path& tableFolder() {
    static const tidemark::bench::ScriptTableFolder folder(engineCount, password);
    return folder.path();
}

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
    for (auto _ : state) {
        // A new session derives the key from the password, as the program's start does.
        tidemark::db::Session session;
        session.addPassword(password);
        if (openAndListNames(session, tableFolder()) != engineCount)
            state.SkipWithError("not every engine was listed");
    }
}

void BM_OpenScriptTableAndListNames_KnownKey(benchmark::State& state) {
    tidemark::db::Session session;
    session.addPassword(password);
    for (auto _ : state)
        if (openAndListNames(session, tableFolder()) != engineCount)
            state.SkipWithError("not every engine was listed");
}

BENCHMARK(BM_OpenScriptTableAndListNames_NewSession)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenScriptTableAndListNames_KnownKey)->Unit(benchmark::kMillisecond);

} // namespace
