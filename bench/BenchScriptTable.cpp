/*
 * Builds a temporary folder holding a script table filled with a given number of synthetic engine
 * rows, and deletes the folder on destruction. The constructor makes a unique folder and creates
 * the table files, enciphered only when a password is given. It then opens the table through a
 * session and a database pointed at that folder, and appends every row inside one transaction that
 * is committed after the loop. The folder path is the only state; callers read it through path()
 * while the object lives.
 */
#include "bench/BenchScriptTable.h"

#include "engine/script/ScriptTable.h"
#include "platform/tables/Database.h"
#include "platform/tables/Session.h"
#include "platform/tables/Table.h"
#include "platform/tables/TableFiles.h"

#include <optional>
#include <stdexcept>

#include <stdlib.h>

namespace tidemark::bench {

ScriptTableFolder::ScriptTableFolder(int engineCount, const std::string& password) {
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must sit in a mutable string.
    // On failure it returns null, and the constructor throws before any file exists.
    std::string pattern = (std::filesystem::temp_directory_path() / "tidemark-bench-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
    std::optional<db::Encipherment> encipherment;
    // With an empty password the optional stays empty, so the files are created without
    // encipherment.
    if (!password.empty())
        encipherment = db::Encipherment{password, db::KeyStrength::Interactive};
    db::createTableFiles(path_, script_table::definition(), encipherment);
    db::Session session;
    session.addPassword(password);
    db::Database database(session);
    database.setDirectory(path_);
    db::Table table(database, "SE3Table");
    table.setTableName(script_table::tableName);
    table.open();
    // All rows are appended within this single transaction and committed once after the loop,
    // rather than once per row.
    table.startTransaction();
    for (int i = 0; i < engineCount; ++i) {
        const std::string n = std::to_string(i);
        table.append();
        table.fieldByName("Name").setAsString("Engine " + n);
        table.fieldByName("HomePage").setAsString("http://engine" + n + ".test/");
        // Even engine indexes get true and odd ones get false.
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
        // Many countries, as a real table of thousands of engines has.
        table.fieldByName("Country").setAsString("Country " + std::to_string(i % 120));
        table.fieldByName("Notes").setAsString("Script of engine " + n + ".");
        table.post();
    }
    table.commit();
}

ScriptTableFolder::~ScriptTableFolder() {
    // The error_code overload of remove_all does not throw, so a destructor that fails to remove
    // the folder leaves it in place without an error.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace tidemark::bench
