/*
 * Has LibreOffice read the SYLK, DIF and RTF files written from the awkward sample, then checks
 * that every title and value comes back as the user should see it. Calc turns the SYLK and DIF
 * files into CSV, each in its own folder, and Python reads those back. Writer turns the RTF table
 * into plain text, which is split into lines here.
 */
#include "export/DifWriter.h"
#include "export/RtfWriter.h"
#include "export/SylkWriter.h"
#include "tests/export/ExportSamples.h"
#include "tests/support/LibreOffice.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

namespace tidemark::exporting {
namespace {

std::vector<std::string> linesOf(std::string text) {
    // A leading UTF-8 byte order mark is dropped so that it does not stick to the first line.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Splits at each '\n' and drops one trailing '\r' per line; a final piece is kept even when it
    // is empty, so "a\n" gives {"a", ""}.
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// LibreOffice starts slowly, so one test has it read all three formats.
TEST(OfficeReaders, CalcReadsSylkAndDifAndWriterReadsTheRtfTable) {
    test::TempDir dir;
    const ExportTable table = test::troublesomeTable();
    SylkWriter{}.write(table, ExportOptions{}, dir / "Tidemark.slk");
    DifWriter{}.write(table, ExportOptions{}, dir / "Tidemark.dif");
    RtfWriter{}.write(table, ExportOptions{}, dir / "Tidemark.rtf");
    const std::string toCsv = "csv:Text - txt - csv (StarCalc):44,34,76,1";
    test::convertWithLibreOffice({dir / "Tidemark.slk"}, toCsv, dir / "slk");
    test::convertWithLibreOffice({dir / "Tidemark.dif"}, toCsv, dir / "dif", "DIF:76");
    test::convertWithLibreOffice({dir / "Tidemark.rtf"}, "txt:Text (encoded):UTF8", dir / "rtf");

    EXPECT_EQ(test::readWithPython("csv", dir / "slk/Tidemark.csv"), test::troublesomeTexts());
    EXPECT_EQ(test::readWithPython("csv", dir / "dif/Tidemark.csv"), test::troublesomeTexts());

    // Writer's plain text puts each table cell on a line of its own.
    const std::vector<std::string> lines = linesOf(test::readFile(dir / "rtf/Tidemark.txt"));
    std::vector<std::string> expected;
    for (const auto& row : test::troublesomeTexts())
        expected.insert(expected.end(), row.begin(), row.end());
    // Only as many lines as there are cells are compared; any lines after the table are ignored.
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected);
}

} // namespace
} // namespace tidemark::exporting
