#include "export/DbfWriter.h"
#include "export/DocxWriter.h"
#include "export/ParadoxWriter.h"
#include "export/QuattroWriter.h"
#include "export/SavWriter.h"
#include "export/TextEncoding.h"
#include "export/WksWriter.h"
#include "export/XlsWriter.h"
#include "export/XlsxWriter.h"
#include "tests/export/ExportTestSupport.h"
#include "tests/support/LibreOffice.h"
#include "tests/support/TestPaths.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <paradox.h>
}

namespace tidemark::test {
namespace {

using namespace exporting;

std::vector<std::string> folderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string fieldNamesLine(const std::vector<std::string>& names) {
    std::string line;
    for (const std::string& name : names)
        line += (line.empty() ? "s:" : "\ts:") + name;
    return line;
}

// Each format read back by a library that knows it: rows, titles (or field names) and types.
struct ReadBackCase {
    const char* name;
    WriterFactory writer;
    const char* reader;   // read_back.py kind, also the file's extension
    bool titleRow;        // the titles come back as the first row
    bool asText;          // the format holds only text
    const char* nameLine; // field names instead of a title row; empty when titles come back
    std::vector<std::pair<std::string, std::string>> metadata;
};

void PrintTo(const ReadBackCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadBack : public ::testing::TestWithParam<ReadBackCase> {};

TEST_P(ReadBack, HoldsRowsTitlesAndTypes) {
    const ReadBackCase& c = GetParam();
    TempDir folder;
    const auto file = folder / ("Tidemark." + std::string(c.reader));
    writeFile(file, "an older export");
    const ExportTable table = sampleTable();
    c.writer()->write(table, ExportOptions{}, file);

    // The new file replaced the old one and no temporary file is left beside it.
    EXPECT_EQ(folderEntries(folder.path()), std::vector<std::string>{file.filename().string()});
    const CommandOutcome result = readBack(c.reader, file);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::vector<std::string> expected = expectedLines(table, c.titleRow, c.asText);
    if (*c.nameLine)
        expected.insert(expected.begin(), c.nameLine);
    EXPECT_EQ(dataLines(result.output), expected);
    for (const auto& [key, value] : c.metadata)
        EXPECT_EQ(metaValue(result.output, key), value) << key;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ReadBack,
    ::testing::Values(
        ReadBackCase{"Excel",
                     &makeWriterOf<XlsxWriter>,
                     "xlsx",
                     true,
                     false,
                     "",
                     {{"creator", "Tidemark Export"},
                      {"titlebold", "1 1 1 1 1 1"},
                      {"titlealign", "center center center center center center"},
                      {"widths", "11 9 9 65 31 65"},
                      {"dateformats", "m/d/yyyy"}}},
        ReadBackCase{"XLS",
                     &makeWriterOf<XlsWriter>,
                     "xls",
                     true,
                     false,
                     "",
                     {{"titlebold", "1 1 1 1 1 1"},
                      {"titlealign", "2 2 2 2 2 2"},
                      {"widths", "11 9 9 65 31 65"},
                      {"dateformats", "m/d/yyyy"}}},
        ReadBackCase{
            "Word",
            &makeWriterOf<DocxWriter>,
            "docx",
            true,
            true,
            "",
            {{"creator", "Tidemark Export"},
             {"titlebold", "1 1 1 1 1 1"},
             {"titlealign", "CENTER (1) CENTER (1) CENTER (1) CENTER (1) CENTER (1) CENTER (1)"}}},
        ReadBackCase{"dBase",
                     &makeWriterOf<DbfWriter>,
                     "dbf",
                     false,
                     false,
                     "s:xDate\ts:Rank\ts:Page\ts:URL\ts:SearchEngi\ts:SearchTerm",
                     {{"fields", "xDate:D:8 Rank:N:8 Page:N:8 URL:C:108 SearchEngi:C:30 "
                                 "SearchTerm:C:64"},
                      {"changedrecently", "1"},
                      {"encoding", "cp1252"}}},
        ReadBackCase{"SPSS",
                     &makeWriterOf<SavWriter>,
                     "sav",
                     false,
                     false,
                     "s:xDate\ts:Rank\ts:Page\ts:URL\ts:SearchEngine\ts:SearchTerm",
                     {{"labels", "Date|Rank|Page|URL|Search Engine|Search Term"},
                      {"types", "NUMERIC:DATE NUMERIC:NUMBER NUMERIC:NUMBER STRING: STRING: "
                                "STRING:"},
                      {"patterns", "MM/dd/yyyy"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The document summary of the XLS file names the generator, as the file utility reads it.
TEST(ReadBackLayout, XlsSummaryNamesTheGenerator) {
    TempDir folder;
    const auto file = folder / "summary.xls";
    ExportOptions options;
    options.KeyGenerator = "Tidemark Export";
    XlsWriter{}.write(sampleTable(), options, file);
    const CommandOutcome result = runShellCommand("file -b " + shellQuoted(file.string()));
    EXPECT_NE(result.output.find("Name of Creating Application: Tidemark Export"),
              std::string::npos)
        << result.output;
}

TEST(ReadBackLayout, DatesFollowTheWizardsDateLayout) {
    TempDir folder;
    ExportOptions options;
    options.Formats.Order = DateOrder::doDMY;
    options.Formats.DateSeparator = '.';
    options.Formats.FourDigitYear = false;
    options.Formats.LeadingZerosInDate = true;
    const ExportTable table = sampleTable();
    for (const auto& [writer, reader] : {std::pair{&makeWriterOf<XlsxWriter>, "xlsx"},
                                         std::pair{&makeWriterOf<XlsWriter>, "xls"}}) {
        const auto file = folder / ("dates." + std::string(reader));
        writer()->write(table, options, file);
        const CommandOutcome result = readBack(reader, file);
        EXPECT_EQ(metaValue(result.output, "dateformats"), "dd.mm.yy") << reader;
    }
    const auto file = folder / "dates.docx";
    DocxWriter{}.write(table, options, file);
    const std::vector<std::string> lines = dataLines(readBack("docx", file).output);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].substr(0, lines[1].find('\t')), "s:05.12.26");
}

TEST(ReadBackLayout, TitlesAreLeftOutWhenTheWizardSaysSo) {
    TempDir folder;
    ExportOptions options;
    options.AddTitle = false;
    const ExportTable table = sampleTable();
    for (const auto& [writer, reader] :
         {std::pair{&makeWriterOf<XlsxWriter>, "xlsx"}, std::pair{&makeWriterOf<XlsWriter>, "xls"},
          std::pair{&makeWriterOf<DocxWriter>, "docx"}}) {
        const auto file = folder / ("untitled." + std::string(reader));
        writer()->write(table, options, file);
        const std::vector<std::string> lines = dataLines(readBack(reader, file).output);
        EXPECT_EQ(lines, expectedLines(table, false, std::string(reader) == "docx")) << reader;
    }
}

// Bytes that are not UTF-8 are read as Windows-1252, as the other writers read them; the texts
// that are UTF-8 already beside them reach the sheet as they are.
TEST(ReadBackLayout, ExcelTakesBytesThatAreNotUtf8AsWindows1252) {
    TempDir folder;
    ExportTable table = sampleTable();
    table.rows[0][5] = std::string("caf\xE9 \x80 \x93quoted\x94");
    const auto file = folder / "cp1252.xlsx";
    XlsxWriter{}.write(table, ExportOptions{}, file);
    ExportTable expected = table;
    expected.rows[0][5] = std::string("caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D");
    EXPECT_EQ(dataLines(readBack("xlsx", file).output), expectedLines(expected, true, false));
}

// The checks after writing hold for a sheet without a single row as well.
TEST(ReadBackLayout, ExcelWithoutRowsOrTitlesIsAnEmptySheet) {
    TempDir folder;
    ExportTable table = sampleTable();
    table.rows.clear();
    ExportOptions options;
    options.AddTitle = false;
    const auto file = folder / "empty.xlsx";
    XlsxWriter{}.write(table, options, file);
    const CommandOutcome result = readBack("xlsx", file);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // openpyxl shows an empty sheet as one empty cell.
    EXPECT_EQ(dataLines(result.output), std::vector<std::string>{"e:"}) << result.output;
}

// Enough distinct text that the string table runs over many continuation records (strings split
// between them, one and two bytes a character) and the compound file needs more FAT sectors than
// its header lists.
TEST(ReadBackLayout, LargeWorkbookReadsBackWhole) {
    TempDir folder;
    ExportTable table;
    table.columns = {{"Text", "Text", 40, ColumnKind::Text, false}};
    for (int r = 0; r < 40000; ++r) {
        std::string text =
            "row " + std::to_string(r) + " " + std::string(150 + r % 97, 'a' + r % 26);
        if (r % 3 == 0)
            text += " \xE2\x82\xAC\xCE\xA9"; // euro sign and omega: two bytes a character
        table.rows.push_back({text});
    }
    const auto file = folder / "large.xls";
    XlsWriter{}.write(table, ExportOptions{}, file);
    ASSERT_GT(std::filesystem::file_size(file), 109u * 128u * 512u);
    const CommandOutcome result = readBack("xls", file);
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(dataLines(result.output), expectedLines(table, true, false));
}

// A Paradox table as pxlib's own reading functions give it: its name, its fields with type and
// length, the line of field names, and a line for each record.
struct ParadoxContent {
    std::string tableName;
    std::string fields;
    std::vector<std::string> lines;
};

ParadoxContent readParadox(const std::filesystem::path& file) {
    ParadoxContent content;
    PX_boot();
    pxdoc_t* document = PX_new();
    if (PX_open_file(document, file.c_str()) != 0) {
        ADD_FAILURE() << "pxlib cannot open " << file;
        PX_delete(document);
        return content;
    }
    char* tableName = nullptr;
    if (PX_get_parameter(document, "tablename", &tableName) == 0 && tableName)
        content.tableName = tableName;
    std::vector<std::string> names;
    pxfield_t* field = PX_get_fields(document);
    const int fieldCount = PX_get_num_fields(document);
    for (int f = 0; f < fieldCount; ++f) {
        names.push_back(field[f].px_fname);
        content.fields += (f ? " " : "") + std::string(field[f].px_fname) + ":" +
                          std::to_string(field[f].px_ftype) + ":" +
                          std::to_string(field[f].px_flen);
    }
    content.lines.push_back(fieldNamesLine(names));
    std::vector<char> record(static_cast<std::size_t>(PX_get_recordsize(document)));
    for (int r = 0; r < PX_get_num_records(document); ++r) {
        if (PX_get_record(document, r, record.data()) == nullptr) {
            ADD_FAILURE() << "record " << r << " cannot be read";
            break;
        }
        std::string line;
        char* data = record.data();
        for (int f = 0; f < fieldCount; ++f) {
            std::string cell = "e:";
            if (field[f].px_ftype == pxfAlpha) {
                char* value = nullptr;
                if (PX_get_data_alpha(document, data, field[f].px_flen, &value) > 0 && value) {
                    cell = "s:" + toUtf8(value);
                    document->free(document, value);
                }
            } else {
                // An empty field is all zeros; pxlib's own test for that reads past a four-byte
                // field on 64-bit machines, so it is made here.
                const bool empty =
                    std::all_of(data, data + field[f].px_flen, [](char byte) { return byte == 0; });
                long value = 0;
                if (!empty && PX_get_data_long(document, data, field[f].px_flen, &value) > 0) {
                    if (field[f].px_ftype == pxfDate) {
                        int year, month, day;
                        PX_SdnToGregorian(value + 1721425, &year, &month, &day);
                        char iso[16];
                        std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, month, day);
                        cell = std::string("d:") + iso;
                    } else {
                        cell = "n:" + std::to_string(value);
                    }
                }
            }
            line += (f ? "\t" : "") + cell;
            data += field[f].px_flen;
        }
        content.lines.push_back(line);
    }
    PX_close(document);
    PX_delete(document);
    return content;
}

std::vector<std::string> expectedParadoxLines(const ExportTable& table) {
    std::vector<std::string> expected = expectedLines(table, false, false);
    expected.insert(expected.begin(),
                    fieldNamesLine({"xDate", "Rank", "Page", "URL", "SearchEngine", "SearchTerm"}));
    return expected;
}

// Paradox tables read back through pxlib's own reading functions.
TEST(ReadBackParadox, HoldsFieldsAndRecords) {
    TempDir folder;
    const auto file = folder / "Tidemark.db";
    const ExportTable table = sampleTable();
    ParadoxWriter{}.write(table, ExportOptions{}, file);
    EXPECT_EQ(folderEntries(folder.path()), std::vector<std::string>{"Tidemark.db"});

    const ParadoxContent content = readParadox(file);
    EXPECT_EQ(content.tableName, "Tidemark");
    EXPECT_EQ(content.fields,
              "xDate:2:4 Rank:4:4 Page:4:4 URL:1:108 SearchEngine:1:30 SearchTerm:1:64");
    EXPECT_EQ(content.lines, expectedParadoxLines(table));
}

// A table of many data blocks, each written and read again while the next records go in, holds
// every record in order; the header flags no referential integrity the table does not have.
TEST(ReadBackParadox, ManyBlocksHoldEveryRecordInOrder) {
    TempDir folder;
    const auto file = folder / "Tidemark.db";
    ExportTable table = sampleTable();
    const ExportTable sample = table;
    table.rows.clear();
    for (int r = 0; r < 2000; ++r) {
        ExportRow row = sample.rows[static_cast<std::size_t>(r) % sample.rows.size()];
        row[1] = std::int64_t{r + 1};
        table.rows.push_back(row);
    }
    ParadoxWriter{}.write(table, ExportOptions{}, file);

    const ParadoxContent content = readParadox(file);
    EXPECT_EQ(content.tableName, "Tidemark");
    EXPECT_EQ(content.lines, expectedParadoxLines(table));
    const std::string bytes = readFile(file);
    ASSERT_GT(bytes.size(), 0x55u);
    EXPECT_EQ(bytes[0x55], '\0') << "referential integrity flag";
}

// Lotus 1-2-3 and Quattro Pro worksheets opened by LibreOffice (one run for both) and saved
// as workbooks, which show the cells' types.
TEST(ReadBackLibreOffice, LotusAndQuattroWorksheets) {
    TempDir folder;
    const ExportTable table = sampleTable();
    const auto wks = folder / "lotus.wk1";
    const auto quattro = folder / "quattro.wq1";
    WksWriter{}.write(table, ExportOptions{}, wks);
    QuattroWriter{}.write(table, ExportOptions{}, quattro);
    ASSERT_TRUE(convertWithLibreOffice({wks, quattro}, "xlsx", folder.path()));
    for (const char* name : {"lotus.xlsx", "quattro.xlsx"}) {
        const CommandOutcome result = readBack("xlsx", folder / name);
        ASSERT_EQ(result.exitCode, 0) << name;
        EXPECT_EQ(dataLines(result.output), expectedLines(table, true, false)) << name;
        EXPECT_EQ(metaValue(result.output, "titlealign"),
                  "center center center center center center")
            << name;
    }
}

// The office files as LibreOffice prints them, rasterized into the build folder to be looked at.
TEST(ReadBackLibreOffice, OfficeFilesPrint) {
    const auto pictures = binaryDir() / "export-pictures";
    std::filesystem::remove_all(pictures);
    std::filesystem::create_directories(pictures);
    TempDir folder;
    const ExportTable table = sampleTable();
    std::vector<std::filesystem::path> files;
    for (const auto& [writer, name, extension] :
         {std::tuple{&makeWriterOf<XlsxWriter>, "excel", "xlsx"},
          std::tuple{&makeWriterOf<XlsWriter>, "xls", "xls"},
          std::tuple{&makeWriterOf<DocxWriter>, "word", "docx"}}) {
        files.push_back(folder / (std::string(name) + "." + extension));
        writer()->write(table, ExportOptions{}, files.back());
    }
    ASSERT_TRUE(convertWithLibreOffice(files, "pdf", folder.path()));
    for (const char* name : {"excel", "xls", "word"}) {
        const auto pdf = folder / (std::string(name) + ".pdf");
        const CommandOutcome text =
            runShellCommand("pdftotext -layout " + shellQuoted(pdf.string()) + " -");
        EXPECT_NE(text.output.find("Search Engine"), std::string::npos) << name;
        EXPECT_NE(text.output.find("Demo Engine"), std::string::npos) << name;
        EXPECT_NE(text.output.find("12/5/2026"), std::string::npos) << name;
        EXPECT_EQ(runShellCommand("pdftoppm -png -r 60 -f 1 -l 1 " + shellQuoted(pdf.string()) +
                                  " " + shellQuoted((pictures / name).string()))
                      .exitCode,
                  0);
    }
}

} // namespace
} // namespace tidemark::test
