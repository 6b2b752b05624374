/*
 * Writes tables through the text-family writers (delimited text, HTML, XML, SQL, LDIF) and checks
 * the results in two ways: reading the files back through `readWithPython`, or searching the
 * string a static `render` returns. The cases that read back compare against `troublesomeTexts()`,
 * so every reader must return the same title row and data rows from the same `troublesomeTable()`.
 * The smaller tables built by hand set one property at a time: quoting, escaping, UTF-8
 * conversion, SQL literals. The last test makes the target name a folder, so the write must fail
 * while leaving the folder as it was.
 */
#include "export/DelimitedTextWriter.h"
#include "export/HtmlWriter.h"
#include "export/LdifWriter.h"
#include "export/SqlWriter.h"
#include "export/XmlWriter.h"
#include "platform/Exceptions.h"
#include "tests/export/ExportSamples.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/TableFixtures.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

namespace tidemark::exporting {
namespace {

using test::TextRows;

// One format to check: the factory that makes its writer, the file name to write, the reader name
// passed to `readWithPython`, and a delimiter argument that is empty where the reader needs none.
struct ReaderCase {
    WriterFactory writer;
    const char* file;
    const char* reader;
    const char* delimiter;
};

// Every text-family format written and read back by Python's own libraries.
TEST(TextFamilyWriters, OutsideReadersFindTheTitlesAndRows) {
    // All four cases are checked against one list of expected rows, so a writer that drops,
    // reorders or changes a title or cell fails here whichever reader it uses.
    const ReaderCase cases[] = {
        {&makeWriterOf<DelimitedTextWriter>, "Tidemark.txt", "csv", "'"},
        {&makeWriterOf<HtmlWriter>, "Tidemark.html", "html", ""},
        {&makeWriterOf<XmlWriter>, "Tidemark.xml", "xml", ""},
        {&makeWriterOf<SqlWriter>, "Tidemark.sql", "sql", ""},
    };
    test::TempDir dir;
    for (const ReaderCase& c : cases) {
        // Names the file in any failure message, since the four cases share one test.
        SCOPED_TRACE(c.file);
        const auto file = dir / c.file;
        c.writer()->write(test::troublesomeTable(), ExportOptions{}, file);
        EXPECT_EQ(test::readWithPython(c.reader, file, c.delimiter), test::troublesomeTexts());
    }
}

TEST(TextFamilyWriters, LdifEntriesCarryOneAttributePerNonEmptyField) {
    test::TempDir dir;
    LdifWriter{}.write(test::troublesomeTable(), ExportOptions{}, dir / "Tidemark.ldif");
    TextRows expected = test::troublesomeTexts();
    // The LDIF reader gives back attribute names (without the spaces of the column titles) in
    // place of the title row. The data rows are expected unchanged.
    expected[0] = {"Date", "Rank", "Page", "URL", "SearchEngine", "SearchTerm"};
    EXPECT_EQ(test::readWithPython("ldif", dir / "Tidemark.ldif"), expected);
}

TEST(DelimitedTextWriter, WritesTitlesSeparatorAndRecordSeparatorAsChosen) {
    ExportTable table;
    // Each column is given as field name, title, width, kind and a flag. Only the title appears in
    // the delimited output.
    table.columns = {{"A", "First", 5, ColumnKind::Text, false},
                     {"B", "Second", 5, ColumnKind::Integer, true}};
    table.rows = {{std::string("x"), std::int64_t{-4}}, {std::monostate{}, std::int64_t{7}}};
    ExportOptions options;
    // Under default options the titles are written, the separator is a single quote, records end
    // in CR LF and no qualifier is used. The empty first cell of the second row leaves nothing
    // before the separator, so that row starts with it.
    EXPECT_EQ(DelimitedTextWriter::render(table, options), "First'Second\r\nx'-4\r\n'7\r\n");
    options.AddTitle = false;
    options.Separator = ";";
    options.RecordSeparator = "\n";
    options.TextQualifier = "'";
    table.rows = {{std::string("it's"), std::int64_t{1}}};
    // With a qualifier set, every value is wrapped, the integer too. A qualifier inside a value is
    // doubled, so it's becomes 'it''s'.
    EXPECT_EQ(DelimitedTextWriter::render(table, options), "'it''s';'1'\n");
}

// Default options give no qualifier, yet a value holding CR LF, the single-quote separator or a
// double quote must come back whole from Python's csv reader. The writer must therefore quote such
// values by itself.
TEST(DelimitedTextWriter, AValueThatWouldSplitARecordIsQuotedWithoutAQualifier) {
    ExportTable table;
    table.columns = {{"A", "A", 5, ColumnKind::Text, false},
                     {"B", "B", 5, ColumnKind::Text, false}};
    table.rows = {{std::string("two\r\nlines"), std::string("\"lead")},
                  {std::string("a'b"), std::string("in \"middle\"")}};
    test::TempDir dir;
    DelimitedTextWriter{}.write(table, ExportOptions{}, dir / "t.txt");
    // Each awkward value is expected exactly as it was put in, line break and quotes included.
    const TextRows expected = {{"A", "B"}, {"two\r\nlines", "\"lead"}, {"a'b", "in \"middle\""}};
    EXPECT_EQ(test::readWithPython("csv", dir / "t.txt", "'"), expected);
}

TEST(TextFamilyWriters, TextOutsideUtf8IsWrittenAsUtf8) {
    ExportTable table;
    table.columns = {{"A", "A", 5, ColumnKind::Text, false}};
    table.rows = {{std::string("caf\xE9")}}; // Latin-1, as some pages send it
    const std::string html = HtmlWriter::render(table, ExportOptions{});
    // The single Latin-1 byte E9 must turn into the two UTF-8 bytes C3 A9 of the same letter. The
    // HTML and XML writers must agree on this.
    EXPECT_NE(html.find("<td>caf\xC3\xA9</td>"), std::string::npos);
    const std::string xml = XmlWriter::render(table, ExportOptions{});
    // The XML writer names the element after the column's field name, here A.
    EXPECT_NE(xml.find("<A>caf\xC3\xA9</A>"), std::string::npos);
}

TEST(HtmlWriter, RightAlignsNumbersAndNamesTheGenerator) {
    const std::string html = HtmlWriter::render(test::troublesomeTable(), ExportOptions{});
    // The integer cell 100 of the troublesome table must get the right alignment. The page must
    // also carry a generator meta tag and a UTF-8 charset declaration.
    EXPECT_NE(html.find("<td align=\"right\">100</td>"), std::string::npos);
    EXPECT_NE(html.find("<meta name=\"generator\" content=\"Tidemark Export\">"),
              std::string::npos);
    EXPECT_NE(html.find("<meta charset=\"UTF-8\">"), std::string::npos);
}

TEST(SqlWriter, QuotesEveryTextSoNoValueEndsItsLiteral) {
    ExportTable table;
    table.columns = {{"A", "It's", 3, ColumnKind::Text, false},
                     {"B", "It's", 3, ColumnKind::Integer, false}};
    table.rows = {{std::string("'); DROP TABLE x; --"), std::monostate{}}};
    // Double quotes in the table name are doubled inside the quoted identifier.
    const std::string sql = SqlWriter::render(table, ExportOptions{}, "My \"Table\"");
    EXPECT_NE(sql.find("CREATE TABLE \"My \"\"Table\"\"\""), std::string::npos);
    // The single quote in the value is doubled, so the whole text stays one literal and the
    // statement ends where the writer ends it. The empty integer cell becomes NULL.
    EXPECT_NE(sql.find("VALUES ('''); DROP TABLE x; --', NULL);"), std::string::npos);
    test::TempDir dir;
    test::writeFile(dir / "t.sql", sql);
    // Both columns share the title It's. Reading the script back, the second column appears as
    // It's_2.
    const TextRows expected = {{"It's", "It's_2"}, {"'); DROP TABLE x; --", ""}};
    EXPECT_EQ(test::readWithPython("sql", dir / "t.sql"), expected);
}

TEST(TextFamilyWriters, AFailedWriteLeavesTheOldFileAndNoOther) {
    test::TempDir dir;
    const auto target = dir / "Tidemark.html";
    // A folder at the target's name makes the file write fail.
    std::filesystem::create_directory(target); // a name that cannot become a file
    const std::string message = test::messageOf(
        [&] { HtmlWriter{}.write(test::troublesomeTable(), ExportOptions{}, target); });
    // The failure message must name the target file.
    EXPECT_NE(message.find("Tidemark.html"), std::string::npos) << message;
    EXPECT_TRUE(std::filesystem::is_directory(target));
    // Exactly one entry is left in the temporary folder, the folder itself: no temporary or
    // partial file stays beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace
} // namespace tidemark::exporting
