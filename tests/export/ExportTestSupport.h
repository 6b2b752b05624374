#pragma once

#include "export/ExportOptions.h"
#include "export/ExportTable.h"
#include "tests/support/ShellCommand.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tidemark::test {

// Three result rows under the wizard's columns: a plain one, one with markup, quotes and
// non-ASCII text, and one whose URL is longer than its column and whose page is empty.
exporting::ExportTable sampleTable();

// What read_back.py prints for `file` read as `kind` (xlsx, xls, docx, dbf).
CommandOutcome readBack(const std::string& kind, const std::filesystem::path& file);

// The data lines of read_back.py's answer (metadata lines left out) and one metadata value.
std::vector<std::string> dataLines(const std::string& output);
std::string metaValue(const std::string& output, const std::string& key);

// The lines read_back.py prints for the table: titles first when `titles`, then each row with
// dates as dates and integers as numbers, or everything as text in the wizard's layouts when
// `asText`.
std::vector<std::string> expectedLines(const exporting::ExportTable& table, bool titles,
                                       bool asText, const exporting::DataFormats& formats = {});

} // namespace tidemark::test
