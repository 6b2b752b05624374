// Feeds arbitrary bytes to the table engine as the three files of a plain table, as an update
// server or a damaged disk could leave them. Opening, reading every field of every record, looking
// keys up and querying may fail only with the engine's own errors.
//
// Input: a 4-byte little-endian length and the .DAT bytes, the same for .IDX, the rest is .BLB.
#include "platform/Exceptions.h"
#include "platform/tables/Database.h"
#include "platform/tables/Query.h"
#include "platform/tables/Session.h"
#include "platform/tables/Table.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

#include <stdlib.h>

namespace {

const std::filesystem::path& folder() {
    static const std::filesystem::path path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-table-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return std::filesystem::path(pattern);
    }();
    return path;
}

std::string_view takePart(std::string_view& input) {
    if (input.size() < 4)
        return std::exchange(input, {});
    std::size_t length = 0;
    for (int i = 3; i >= 0; --i)
        length = (length << 8) | static_cast<unsigned char>(input[static_cast<std::size_t>(i)]);
    input.remove_prefix(4);
    const std::string_view part = input.substr(0, length);
    input.remove_prefix(part.size());
    return part;
}

void write(const char* name, std::string_view bytes) {
    std::ofstream out(folder() / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void readEverything(tidemark::db::Database& database) {
    using namespace tidemark::db;
    Table table(database, "SE3Table");
    table.setTableName("SE3");
    table.setReadOnly(true);
    table.open();
    for (table.first(); !table.eof(); table.next())
        for (const FieldDef& field : table.fieldDefs()) {
            Field value = table.fieldByName(field.name);
            value.asString();
            try {
                value.asInteger();
                value.asBoolean();
                value.asDateTime();
            } catch (const tidemark::EConvertError&) {
            }
        }
    table.close();
    table.setIndexName("SEName");
    try {
        table.open();
        table.findKey("Engine");
        table.next();
    } catch (const tidemark::EDatabaseError&) {
    }
    Query query(database);
    query.setSQL("SELECT * FROM SE3");
    query.open();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view parts[3] = {takePart(input), takePart(input), input};
    // Enciphered files are authenticated before anything reads them; deriving keys from
    // made-up headers would only slow the search down.
    for (const std::string_view part : parts)
        if (part.starts_with("TDMKSEAL"))
            return 0;
    write("SE3.DAT", parts[0]);
    write("SE3.IDX", parts[1]);
    write("SE3.BLB", parts[2]);
    tidemark::db::Session session;
    tidemark::db::Database database(session);
    database.setDirectory(folder());
    try {
        readEverything(database);
    } catch (const tidemark::EDatabaseError&) {
    } catch (const tidemark::EConvertError&) {
    }
    return 0;
}
