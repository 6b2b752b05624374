/*
 * Builds a table in a staging folder made inside the output folder, then moves its finished files
 * into place. It first deletes staging folders with the same prefix that earlier killed builds
 * left behind. It then creates the empty table files in the staging folder and appends every
 * record in one exclusive transaction. Only after the commit does it rename the .DAT, .IDX and
 * .BLB files into the output folder.
 */
#include "tools/tablebuilder/BuildTable.h"

#include "platform/Exceptions.h"
#include "platform/files/Temporaries.h"
#include "platform/tables/Database.h"
#include "platform/tables/Session.h"
#include "platform/tables/Table.h"

#include <stdexcept>
#include <string>

namespace tidemark::tablebuilder {

namespace {

// Where a table is built before its files move into the output folder (inside it, so the renames
// stay on one file system).
constexpr const char* stagingPrefix = ".tablebuilder-";

// A long long goes into a Boolean field as nonzero→true and into any other field as an int;
// readSource already limits Integer values to the int range.
void setValue(db::Field field, const db::Value& value) {
    if (const auto* integer = std::get_if<long long>(&value)) {
        if (field.kind() == db::FieldKind::Boolean)
            field.setAsBoolean(*integer != 0);
        else
            field.setAsInteger(static_cast<int>(*integer));
    } else if (const auto* text = std::get_if<std::string>(&value)) {
        field.setAsString(*text);
    } else {
        // A null value (monostate) clears the field instead of writing zero or empty text.
        field.clear();
    }
}

// Opens the table exclusively and posts every record inside one transaction, so the files take no
// rows unless every append succeeds and commit is reached.
void fill(const std::filesystem::path& folder, const db::TableDef& definition,
          const std::vector<SourceRecord>& records,
          const std::optional<db::Encipherment>& encipherment) {
    db::Session session;
    if (encipherment)
        session.addPassword(encipherment->password);
    db::Database database(session);
    database.setDirectory(folder);
    db::Table table(database, definition.name + "Table");
    table.setTableName(definition.name);
    table.setExclusive(true);
    table.open();
    table.startTransaction();
    for (const SourceRecord& record : records) {
        table.append();
        for (const auto& [name, value] : record)
            setValue(table.fieldByName(name), value);
        table.post();
    }
    table.commit();
    table.close();
}

} // namespace

void buildTable(const std::filesystem::path& folder, const db::TableDef& definition,
                const std::vector<SourceRecord>& records,
                const std::optional<db::Encipherment>& encipherment) {
    std::error_code error;
    // With the error_code overload, a path that cannot be examined counts as "does not exist"
    // instead of throwing.
    if (!std::filesystem::is_directory(folder, error))
        throw std::runtime_error("the output folder '" + folder.string() + "' does not exist");
    // What a build killed before its end left behind.
    removeStaleTemporaries(folder, stagingPrefix);
    const TemporaryFolder staging(folder, stagingPrefix);
    // The same encipherment both creates the files and, through its password on the session, lets
    // fill open them.
    db::createTableFiles(staging.path(), definition, encipherment);
    fill(staging.path(), definition, records, encipherment);
    // Each rename stays on one file system because staging lies inside `folder`, and it replaces
    // any existing file of the same name.
    for (const char* extension : {".DAT", ".IDX", ".BLB"}) {
        const std::string name = definition.name + extension;
        std::filesystem::rename(staging.path() / name, folder / name);
    }
}

} // namespace tidemark::tablebuilder
