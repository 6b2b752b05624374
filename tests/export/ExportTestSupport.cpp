/*
 * Provides a three-row sample table, runs read_back.py on a written file, and predicts that
 * script's lines so tests can compare them. expectedLines renders each cell as a type tag and its
 * text, joined by tabs. dataLines drops the '#' metadata lines from the script's output for that
 * comparison, and metaValue fetches one of those lines.
 */
#include "tests/export/ExportTestSupport.h"

#include "export/ExportDateText.h"
#include "tests/support/TestPaths.h"

#include <array>
#include <cstdio>
#include <sstream>

#include <sys/wait.h>

namespace tidemark::test {

using namespace exporting;

ExportTable sampleTable() {
    ExportTable table;
    table.columns = tidemarkColumns();
    // Row 3's page is std::monostate, an empty cell, which expectedLines renders as "e:".
    table.rows = {
        {ExportDate{2026, 12, 5}, std::int64_t{1}, std::int64_t{1},
         std::string("http://www.example.com/"), std::string("Demo Engine"),
         std::string("tide tables")},
        {ExportDate{2026, 1, 31}, std::int64_t{12}, std::int64_t{2},
         std::string("http://example.org/a?b=c&d=\"e\""), std::string("Z\xC3\xBCrich Suche"),
         std::string("<b>tide</b> & 'times'")},
        {ExportDate{1999, 7, 4}, std::int64_t{123}, std::monostate{},
         std::string("http://www.example.net/") + std::string(80, 'x') + ".html",
         std::string("Engine, with comma"), std::string("term")},
    };
    return table;
}

CommandOutcome readBack(const std::string& kind, const std::filesystem::path& file) {
    const auto script = sourceDir() / "tests" / "export" / "read_back.py";
    // Unlike readWithPython, this does not merge stderr, and it leaves a nonzero exit to the
    // caller, which gets the whole CommandOutcome.
    return runShellCommand("/usr/bin/python3 " + shellQuoted(script.string()) + " " + kind + " " +
                           shellQuoted(file.string()));
}

std::vector<std::string> dataLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.empty() || line[0] != '#')
            lines.push_back(line);
    return lines;
}

std::string metaValue(const std::string& output, const std::string& key) {
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("#" + key + "=", 0) == 0)
            return line.substr(key.size() + 2);
    return "(missing)";
}

std::vector<std::string> expectedLines(const ExportTable& table, bool titles, bool asText,
                                       const DataFormats& formats) {
    std::vector<std::string> lines;
    if (titles) {
        std::string line;
        for (const ExportColumn& column : table.columns)
            line += (line.empty() ? "" : "\t") + ("s:" + column.title);
        lines.push_back(line);
    }
    for (const ExportRow& row : table.rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            std::string cell;
            if (const auto* text = std::get_if<std::string>(&row[c])) {
                cell = "s:" + *text;
            } else if (const auto* number = std::get_if<std::int64_t>(&row[c])) {
                cell = (asText ? "s:" : "n:") + std::to_string(*number);
            } else if (const auto* date = std::get_if<ExportDate>(&row[c])) {
                char iso[16];
                std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", date->year, date->month,
                              date->day);
                // ExportDate{1999, 7, 4} becomes "d:1999-07-04"; with asText it becomes "s:"
                // followed by the wizard's layout from dateText.
                cell = asText ? "s:" + dateText(*date, formats) : std::string("d:") + iso;
            } else {
                // Any other alternative, such as the empty page in row 3, is tagged "e:" with no
                // text after it.
                cell = "e:";
            }
            line += (c ? "\t" : "") + cell;
        }
        lines.push_back(line);
    }
    return lines;
}

} // namespace tidemark::test
