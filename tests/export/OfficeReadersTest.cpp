#include "export/DifWriter.h"
#include "export/RtfWriter.h"
#include "export/SylkWriter.h"
#include "tests/export/ExportSamples.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

namespace tidemark::exporting {
namespace {

// LibreOffice starts slowly, so each of its conversions runs once for all tests of this file.
class OfficeReaders : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir;
        const ExportTable table = test::sampleTable();
        SylkWriter{}.write(table, ExportOptions{}, *dir_ / "Tidemark.slk");
        DifWriter{}.write(table, ExportOptions{}, *dir_ / "Tidemark.dif");
        RtfWriter{}.write(table, ExportOptions{}, *dir_ / "Tidemark.rtf");
        test::convertWithLibreOffice({*dir_ / "Tidemark.slk"},
                                     "csv:Text - txt - csv (StarCalc):44,34,76,1", *dir_ / "slk");
        test::convertWithLibreOffice({*dir_ / "Tidemark.dif"},
                                     "csv:Text - txt - csv (StarCalc):44,34,76,1", *dir_ / "dif",
                                     "DIF:76");
        test::convertWithLibreOffice({*dir_ / "Tidemark.rtf"}, "txt:Text (encoded):UTF8",
                                     *dir_ / "rtf");
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static test::TempDir* dir_;
};

test::TempDir* OfficeReaders::dir_ = nullptr;

TEST_F(OfficeReaders, CalcReadsTheSylkFile) {
    EXPECT_EQ(test::readWithPython("csv", *dir_ / "slk/Tidemark.csv"), test::sampleTexts());
}

TEST_F(OfficeReaders, CalcReadsTheDifFile) {
    EXPECT_EQ(test::readWithPython("csv", *dir_ / "dif/Tidemark.csv"), test::sampleTexts());
}

// Writer's plain text puts each table cell on a line of its own.
TEST_F(OfficeReaders, WriterReadsTheRtfTable) {
    std::string text = test::readFile(*dir_ / "rtf/Tidemark.txt");
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    std::vector<std::string> lines;
    std::size_t start = 0;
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
    std::vector<std::string> expected;
    for (const auto& row : test::sampleTexts())
        expected.insert(expected.end(), row.begin(), row.end());
    ASSERT_GE(lines.size(), expected.size()) << text;
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected)
        << text;
}

} // namespace
} // namespace tidemark::exporting
