#include "export/XlsxWriter.h"
#include "tests/export/ExportSamples.h"
#include "tests/export/ExportTestSupport.h"
#include "tests/export/FileWriters.h"
#include "tests/support/ProcessLocale.h"
#include "tests/support/TestPaths.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tidemark::test {
namespace {

using namespace exporting;

// Locales whose numbers differ from C's: a decimal comma in both, and a narrow no-break space
// grouping digits in French.
const std::vector<std::string> kLocales = {"C.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"};

// A ZIP archive stores when each member was written and the workbook when it was made; the
// members' contents apart from those times are what must agree.
std::string zipMembers(const std::filesystem::path& file) {
    const std::string script =
        "import hashlib, re, sys, zipfile\n"
        "for info in zipfile.ZipFile(sys.argv[1]).infolist():\n"
        "    data = zipfile.ZipFile(sys.argv[1]).read(info)\n"
        "    data = re.sub(rb'\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ', b'TIME', data)\n"
        "    print(info.filename, hashlib.sha256(data).hexdigest())\n";
    return commandOutput("/usr/bin/python3 -c " + shellQuoted(script) + " " +
                         shellQuoted(file.string()) + " 2>&1");
}

std::string contentOf(const FileWriter& writer, const std::filesystem::path& file) {
    const std::string extension = writer.extension;
    if (extension == "xlsx" || extension == "docx")
        return zipMembers(file);
    return readFile(file);
}

class UnderLocales : public ::testing::TestWithParam<FileWriter> {};

TEST_P(UnderLocales, WriteTheSameBytesWhateverTheProcessLocale) {
    const FileWriter& writer = GetParam();
    TempDir dir;
    std::vector<std::string> contents;
    for (const std::string& locale : kLocales) {
        const ProcessLocale scope(locale);
        TIDEMARK_REQUIRE_LOCALE(scope);
        // Formats that name their table take the name from the file's.
        std::filesystem::create_directory(dir / locale);
        const auto file = dir / locale / ("Tidemark." + std::string(writer.extension));
        writer.make()->write(troublesomeTable(), ExportOptions{}, file);
        contents.push_back(contentOf(writer, file));
    }
    for (std::size_t i = 1; i < kLocales.size(); ++i)
        EXPECT_EQ(contents[i], contents[0]) << kLocales[i] << " against " << kLocales[0];
}

INSTANTIATE_TEST_SUITE_P(EveryFileWriter, UnderLocales, ::testing::ValuesIn(fileWriters()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UnderLocales, ExcelWrittenUnderAGermanLocaleOpensInOpenpyxl) {
    TempDir dir;
    const ExportTable table = sampleTable();
    {
        const ProcessLocale scope("de_DE.UTF-8");
        TIDEMARK_REQUIRE_LOCALE(scope);
        XlsxWriter{}.write(table, ExportOptions{}, dir / "Tidemark.xlsx");
    }
    const CommandOutcome read = readBack("xlsx", dir / "Tidemark.xlsx");
    ASSERT_EQ(read.exitCode, 0) << read.output;
    EXPECT_EQ(dataLines(read.output), expectedLines(table, true, false));
}

} // namespace
} // namespace tidemark::test
