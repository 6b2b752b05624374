/*
 * Checks a freshly extracted table before it may replace the working one. It opens the table
 * through the engine with the given password and compares its fields and indexes with the expected
 * definition. It then reads every record through each expected index. Engine errors from opening
 * or reading become EExtractError, with the temporary folder's path taken out of the message; a
 * structural mismatch becomes EExtractError naming the first difference found. The one session
 * made in checkNewTable carries the password to both the open and the index reads.
 */
#include "update/NewTableCheck.h"

#include "platform/Exceptions.h"
#include "platform/tables/Database.h"
#include "platform/tables/Session.h"
#include "platform/tables/Table.h"
#include "platform/tables/TableFormat.h"
#include "platform/tables/TableStore.h"
#include "update/TableArchiveExtractor.h"

#include <algorithm>

namespace tidemark::update {

namespace {

// The first difference between the table's structure and the expected one; empty when none.
std::string difference(const db::TableDef& found, const db::TableDef& expected) {
    // Fields are compared by position up to the shorter list, so a renamed or retyped field is
    // reported before a count difference; found 5 fields against expected 6 with the first 5
    // matching gives "it has 5 fields, not 6".
    const std::size_t common = std::min(found.fields.size(), expected.fields.size());
    for (std::size_t i = 0; i < common; ++i) {
        const db::FieldDef& have = found.fields[i];
        const db::FieldDef& want = expected.fields[i];
        if (have.name != want.name)
            return "field " + std::to_string(i + 1) + " is '" + have.name + "', not '" + want.name +
                   "'";
        if (have.kind != want.kind)
            return "the field '" + want.name + "' holds " + db::format::kindName(have.kind) +
                   ", not " + db::format::kindName(want.kind);
    }
    if (found.fields.size() != expected.fields.size())
        return "it has " + std::to_string(found.fields.size()) + " fields, not " +
               std::to_string(expected.fields.size());
    // Only the expected indexes must be present, each matched on name, field and case sensitivity
    // together; extra indexes in the found table pass.
    for (const db::IndexDef& want : expected.indexes) {
        bool present = false;
        for (const db::IndexDef& have : found.indexes)
            present = present || (have.name == want.name && have.field == want.field &&
                                  have.caseInsensitive == want.caseInsensitive);
        if (!present)
            return "the index '" + want.name + "' is missing";
    }
    return {};
}

// The engine's messages name the temporary folder; the user knows the table by its name.
std::string withoutFolder(std::string reason, const std::filesystem::path& folder) {
    // Each occurrence of the folder text followed by "/" is erased, searching again from the start
    // after every erase until none is left.
    const std::string folderText = folder.string() + "/";
    for (std::size_t at = reason.find(folderText); at != std::string::npos;
         at = reason.find(folderText))
        reason.erase(at, folderText.size());
    return reason;
}

// Every record read through each index, as the program will read them.
void readThroughIndexes(db::Session& session, const std::filesystem::path& folder,
                        const db::TableDef& expected) {
    db::Database database(session);
    database.setDirectory(folder);
    // One read-only table object per expected index, walked from first to eof, so any error the
    // engine raises while reading records through that index comes out here.
    for (const db::IndexDef& index : expected.indexes) {
        db::Table table(database, expected.name + "Table");
        table.setTableName(expected.name);
        table.setIndexName(index.name);
        table.setReadOnly(true);
        table.open();
        for (table.first(); !table.eof(); table.next()) {
        }
    }
}

} // namespace

void checkNewTable(const std::filesystem::path& folder, const db::TableDef& expected,
                   const std::string& password) {
    db::Session session;
    session.addPassword(password);
    db::TableDef found;
    try {
        // An open failure is rewrapped with the folder removed, so the structure check below runs
        // only on a table that opened.
        found = db::TableStore::open(session, folder, expected.name, true, false)->definition();
    } catch (const EDatabaseError& error) {
        throw EExtractError(withoutFolder(error.message(), folder));
    }
    const std::string problem = difference(found, expected);
    if (!problem.empty())
        throw EExtractError("Table '" + expected.name +
                            "' does not have the structure this program needs: " + problem);
    // The reads come after the structure check, so every index they open by name is known to exist
    // with the expected field.
    try {
        readThroughIndexes(session, folder, expected);
    } catch (const EDatabaseError& error) {
        throw EExtractError("Table '" + expected.name +
                            "' cannot be read: " + withoutFolder(error.message(), folder));
    }
}

} // namespace tidemark::update
