#pragma once

#include "export/ExportOptions.h"
#include "export/ExportTable.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tidemark::test {

using TextRows = std::vector<std::vector<std::string>>;

// Three records under the wizard's six columns with the values that trouble file formats:
// quotes, an apostrophe (the default separator), ";", "&", "<", a double quote followed by ">",
// text outside ASCII and empty texts.
exporting::ExportTable troublesomeTable();
// The titles and the sample's values as a user reads them under the default options.
TextRows troublesomeTexts();

// Output of a command run through the shell; a failing command fails the test that called it.
std::string commandOutput(const std::string& command);

// Rows read back by tests/export/readers/read_table.py with Python's own libraries: kind "csv",
// "html", "xml", "sql" or "ldif".
TextRows readWithPython(const std::string& kind, const std::filesystem::path& file,
                        const std::string& delimiter = ",");

} // namespace tidemark::test
