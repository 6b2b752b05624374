// tidemark-tablebuilder: makes the files of a table (NAME.DAT, NAME.IDX, NAME.BLB) from a JSON
// source, for tests, the demo and the update server.
#include "engine/script/ExportStagingTable.h"
#include "engine/script/ScriptTable.h"
#include "platform/Exceptions.h"
#include "platform/files/FileSizeLimit.h"
#include "tools/tablebuilder/BuildTable.h"
#include "tools/tablebuilder/RecordSource.h"

#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

namespace {

// Read only when --password is not given.
constexpr const char* passwordVariable = "TIDEMARK_TABLE_PASSWORD";

const char* const usage = R"(usage: tidemark-tablebuilder --table SE3|TDExport --source FILE.json
                             --output FOLDER [--password TEXT]

Writes the three files of the table into FOLDER, replacing files of the same name.

  SE3       the script table, enciphered. The password comes from --password or, better (the
            command line is visible to other users), from the environment variable
            TIDEMARK_TABLE_PASSWORD. It must be the program's TablePassword setting.
  TDExport  the export staging table, plain; usually built from an empty source ([]).

The source is a JSON array with one object per record, keyed by field name, e.g.
  [ {"Name": "Example", "HomePage": "http://example.test/", "Method1": true,
     "AString1": "http://example.test/search?q=", "AValue1": "[SEARCHTERM]",
     "APageLength": 10, "IncPlanB": "<li class=\"r\">\r\n<li class=\"ad\">",
     "Country": "International", "Notes": null} ]
Strings fill text, memo and date-time fields ("YYYY-MM-DD HH:MM:SS"), whole numbers fill integer
fields, true/false boolean fields; null or a missing field leaves the field empty (NULL).
)";

struct Options {
    std::map<std::string, std::string> values;
};

// Each of the four options takes the next argument as its value; when one is repeated, the last
// value wins. A bare argument, an unknown option or an option without a value gives false, as does
// a missing --table, --source or --output. --help ends the program at once, wherever it stands.
bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            std::cout << usage;
            std::exit(0);
        }
        if ((name != "--table" && name != "--source" && name != "--output" &&
             name != "--password") ||
            i + 1 >= argc)
            return false;
        options.values[name] = argv[++i];
    }
    return options.values.contains("--table") && options.values.contains("--source") &&
           options.values.contains("--output");
}

int run(const Options& options) {
    using namespace tidemark;
    const std::string& table = options.values.at("--table");
    std::optional<db::Encipherment> encipherment;
    db::TableDef definition;
    // Only the script table gets an encipherment; for the export staging table it stays empty, and
    // the table is written plain.
    if (table == script_table::tableName) {
        definition = script_table::definition();
        std::string password;
        // --password wins over the environment, even when it is empty; an empty password then
        // fails the check below.
        if (auto it = options.values.find("--password"); it != options.values.end())
            password = it->second;
        else if (const char* fromEnvironment = std::getenv(passwordVariable))
            password = fromEnvironment;
        if (password.empty()) {
            std::cerr << "tidemark-tablebuilder: SE3 needs a password (--password or "
                      << passwordVariable << ")\n";
            // Exit code 2 for setup errors, like a bad command line; failures while reading or
            // building give 1.
            return 2;
        }
        encipherment = db::Encipherment{password, db::KeyStrength::Interactive};
    } else if (table == export_staging_table::tableName) {
        definition = export_staging_table::definition();
    } else {
        std::cerr << "tidemark-tablebuilder: unknown table '" << table << "'\n" << usage;
        return 2;
    }
    // The whole source is read and checked before buildTable runs, so a bad value stops the tool
    // before any table file is written.
    const auto records = tablebuilder::readSource(options.values.at("--source"), definition);
    tablebuilder::buildTable(options.values.at("--output"), definition, records, encipherment);
    std::cout << table << ": " << records.size() << " records written to "
              << options.values.at("--output") << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    tidemark::failWritesBeyondFileSizeLimit();
    Options options;
    if (!parse(argc, argv, options)) {
        std::cerr << usage;
        return 2;
    }
    // Exceptions from reading the source or building the table become a message and exit code 1.
    try {
        return run(options);
    } catch (const std::exception& error) {
        std::cerr << "tidemark-tablebuilder: " << error.what() << "\n";
        return 1;
    }
}
