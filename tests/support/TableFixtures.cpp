/*
 * Builds fixture tables on disk and captures a folder's files for comparison. writeTable creates
 * the table files first, then opens them through a session, a database and a table, in that order,
 * and appends every record inside one transaction. snapshot records each regular file's bytes, so
 * a snapshot taken before an operation can be compared with one taken after it.
 */
#include "tests/support/TableFixtures.h"

#include "platform/tables/Database.h"
#include "platform/tables/Session.h"
#include "platform/tables/Table.h"
#include "platform/tables/TableFiles.h"
#include "tests/support/TestPaths.h"

#include <algorithm>

namespace tidemark::test {

void writeTable(const std::filesystem::path& folder, const db::TableDef& definition,
                const std::vector<TestRecord>& records,
                const std::optional<std::string>& password) {
    std::optional<db::Encipherment> encipherment;
    if (password)
        encipherment = db::Encipherment{*password, db::KeyStrength::Fast};
    // The files must exist before the table can be opened. With a password they are created
    // enciphered, and the session below has to hold the same password to open them.
    db::createTableFiles(folder, definition, encipherment);
    db::Session session;
    if (password)
        session.addPassword(*password);
    db::Database database(session);
    database.setDirectory(folder);
    db::Table table(database, "FixtureTable");
    table.setTableName(definition.name);
    table.open();
    table.startTransaction();
    for (const TestRecord& record : records) {
        table.append();
        for (const auto& [name, value] : record) {
            db::Field field = table.fieldByName(name);
            // Only integer and text values are written. Any other alternative, such as NULL, sets
            // nothing, so the field keeps what append gave it.
            if (const auto* integer = std::get_if<long long>(&value))
                field.setAsInteger(static_cast<int>(*integer));
            else if (const auto* text = std::get_if<std::string>(&value))
                field.setAsString(*text);
        }
        table.post();
    }
    // A single commit after every post, so the records are stored in the order given.
    table.commit();
}

FolderSnapshot snapshot(const std::filesystem::path& folder) {
    FolderSnapshot files;
    // Only regular files are taken, so subfolders and what they hold never appear in a snapshot.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            files.emplace_back(entry.path().filename().string(), readFile(entry.path()));
    // Sorting by name makes two snapshots of the same files equal, whatever order the directory
    // yields its entries in.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace tidemark::test
