#include "tools/tablebuilder/BuildTable.h"

#include "platform/Exceptions.h"
#include "platform/tables/Database.h"
#include "platform/tables/Session.h"
#include "platform/tables/Table.h"

#include <stdexcept>
#include <string>

#include <stdlib.h>

namespace tidemark::tablebuilder {

namespace {

// A temporary folder inside the output folder (so the final renames stay on one file system).
class StagingFolder final {
public:
    explicit StagingFolder(const std::filesystem::path& parent) {
        std::string pattern = (parent / ".tablebuilder-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder in '" + parent.string() +
                                     "'");
        path_ = pattern;
    }
    ~StagingFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

void setValue(db::Field field, const db::Value& value) {
    if (const auto* integer = std::get_if<long long>(&value)) {
        if (field.kind() == db::FieldKind::Boolean)
            field.setAsBoolean(*integer != 0);
        else
            field.setAsInteger(static_cast<int>(*integer));
    } else if (const auto* text = std::get_if<std::string>(&value)) {
        field.setAsString(*text);
    } else {
        field.clear();
    }
}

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
    if (!std::filesystem::is_directory(folder, error))
        throw std::runtime_error("the output folder '" + folder.string() + "' does not exist");
    StagingFolder staging(folder);
    db::createTableFiles(staging.path(), definition, encipherment);
    fill(staging.path(), definition, records, encipherment);
    for (const char* extension : {".DAT", ".IDX", ".BLB"}) {
        const std::string name = definition.name + extension;
        std::filesystem::rename(staging.path() / name, folder / name);
    }
}

} // namespace tidemark::tablebuilder
