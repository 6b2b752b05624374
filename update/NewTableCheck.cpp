#include "update/NewTableCheck.h"

#include "platform/Exceptions.h"
#include "platform/tables/Session.h"
#include "platform/tables/TableFormat.h"
#include "platform/tables/TableStore.h"
#include "update/TableArchiveExtractor.h"

#include <algorithm>
#include <memory>

namespace tidemark::update {

namespace {

// The first difference between the table's structure and the expected one; empty when none.
std::string difference(const db::TableDef& found, const db::TableDef& expected) {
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

} // namespace

void checkNewTable(const std::filesystem::path& folder, const db::TableDef& expected,
                   const std::string& password) {
    db::Session session;
    session.addPassword(password);
    std::unique_ptr<db::TableStore> store;
    try {
        store = db::TableStore::open(session, folder, expected.name, true, false);
    } catch (const EDatabaseError& error) {
        // The engine's message names the temporary folder; the user knows the table by its name.
        std::string reason = error.message();
        const std::string folderText = folder.string();
        for (std::size_t at = reason.find(folderText); at != std::string::npos;
             at = reason.find(folderText))
            reason.replace(at, folderText.size() + 1, "");
        throw EExtractError(reason);
    }
    const std::string problem = difference(store->definition(), expected);
    if (!problem.empty())
        throw EExtractError("Table '" + expected.name +
                            "' does not have the structure this program needs: " + problem);
}

} // namespace tidemark::update
