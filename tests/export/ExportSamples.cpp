/*
 * Supplies an awkward sample table, the texts a reader should recover from it row for row, and
 * helpers that run a shell command and parse a Python reader's JSON. Tests write troublesomeTable,
 * read it back through readWithPython and compare the result with troublesomeTexts, so the two
 * must change together.
 */
#include "tests/export/ExportSamples.h"

#include "tests/support/ShellCommand.h"
#include "tests/support/TestPaths.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>
#include <unistd.h>

namespace tidemark::test {

using exporting::ExportDate;
using exporting::ExportTable;

ExportTable troublesomeTable() {
    ExportTable table;
    table.columns = exporting::tidemarkColumns();
    // Rows follow the order of tidemarkColumns; the third row's URL and term are empty strings,
    // not empty cells.
    table.rows = {
        {ExportDate{2026, 3, 5}, std::int64_t{1}, std::int64_t{1},
         std::string("http://example.test/a?x=1&y=2"), std::string("Example Engine"),
         std::string("caf\xC3\xA9 \"quoted\" term")},
        {ExportDate{2025, 12, 31}, std::int64_t{12}, std::int64_t{2},
         std::string("http://ex.test/it's;semi"), std::string("Engine; Two"),
         std::string("\xE6\x97\xA5\xE6\x9C\xAC <b>say\">hi</b> & more")},
        {ExportDate{2024, 2, 29}, std::int64_t{100}, std::int64_t{10}, std::string(),
         std::string("{Braces} \\ back"), std::string("")},
    };
    return table;
}

TextRows troublesomeTexts() {
    // Dates lose their leading zeros here, so ExportDate{2024, 2, 29} reads as "2/29/2024".
    return {
        {"Date", "Rank", "Page", "URL", "Search Engine", "Search Term"},
        {"3/5/2026", "1", "1", "http://example.test/a?x=1&y=2", "Example Engine",
         "caf\xC3\xA9 \"quoted\" term"},
        {"12/31/2025", "12", "2", "http://ex.test/it's;semi", "Engine; Two",
         "\xE6\x97\xA5\xE6\x9C\xAC <b>say\">hi</b> & more"},
        {"2/29/2024", "100", "10", "", "{Braces} \\ back", ""},
    };
}

std::string commandOutput(const std::string& command) {
    const CommandOutcome outcome = runShellCommand(command);
    // A failing command fails the test, but its output is still returned to the caller.
    EXPECT_EQ(outcome.exitCode, 0) << command << "\n" << outcome.output;
    return outcome.output;
}

TextRows readWithPython(const std::string& kind, const std::filesystem::path& file,
                        const std::string& delimiter) {
    const auto script = sourceDir() / "tests/export/readers/read_table.py";
    // 2>&1 puts Python's error text into the output that the failure message shows, and also into
    // the text parsed as JSON.
    const std::string output =
        commandOutput("/usr/bin/python3 " + shellQuoted(script.string()) + " " + kind + " " +
                      shellQuoted(file.string()) + " " + shellQuoted(delimiter) + " 2>&1");
    try {
        return nlohmann::json::parse(output).get<TextRows>();
    } catch (const std::exception& error) {
        // Returning no rows makes the caller's comparison fail as well, instead of letting the
        // exception end the test.
        ADD_FAILURE() << "reader output is no JSON: " << error.what() << "\n" << output;
        return {};
    }
}

} // namespace tidemark::test
