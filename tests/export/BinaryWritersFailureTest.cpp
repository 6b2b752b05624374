/*
 * Checks how the binary export writers fail. Parameterized cases write a table holding one value a
 * format cannot hold over an existing file. Each requires the exact message, the old content and
 * no other entry in the folder. Two loops check the type-mismatch message and the shared worksheet
 * number and date messages. The FailedWrite tests run each writer in a forked child, as a non-root
 * user and optionally with a file-size cap. They pass only when the child reports an Exception
 * whose message contains "Cannot", and the folder must stay as it was.
 */
#include "export/AccessWriter.h"
#include "export/DbfWriter.h"
#include "export/DocxWriter.h"
#include "export/ParadoxWriter.h"
#include "export/QuattroWriter.h"
#include "export/SavWriter.h"
#include "export/WksWriter.h"
#include "export/XlsWriter.h"
#include "export/XlsxWriter.h"
#include "platform/Exceptions.h"
#include "tests/export/ExportTestSupport.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/TestPaths.h"

#include <csignal>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tidemark::test {
namespace {

using namespace exporting;

// Pairs the name used in failure output, and matched to skip Access, with a factory that makes a
// fresh writer for each write.
struct BinaryFormat {
    const char* name;
    WriterFactory writer;
};

const std::vector<BinaryFormat> kFormats = {
    {"Paradox", &makeWriterOf<ParadoxWriter>}, {"dBase", &makeWriterOf<DbfWriter>},
    {"XLS", &makeWriterOf<XlsWriter>},         {"Excel", &makeWriterOf<XlsxWriter>},
    {"Word", &makeWriterOf<DocxWriter>},       {"WKS", &makeWriterOf<WksWriter>},
    {"Quattro", &makeWriterOf<QuattroWriter>}, {"Access", &makeWriterOf<AccessWriter>},
    {"SPSS", &makeWriterOf<SavWriter>}};

// Order is whatever directory_iterator yields. The callers only compare with a one-entry list or
// test for empty, so no sort is needed.
std::vector<std::string> folderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// resize copies the first sample row into each new slot and drops rows past count, so the sample
// must have at least one row.
ExportTable tableWithRows(std::size_t count) {
    ExportTable table = sampleTable();
    table.rows.resize(count, table.rows.front());
    return table;
}

// Row index 1, column index 3 is reported as "URL" in row 2, because messages count rows from 1.
ExportTable tableWithText(std::string text) {
    ExportTable table = sampleTable();
    table.rows[1][3] = std::move(text);
    return table;
}

// A table the format cannot hold fails with the format's reason and leaves an existing file as
// it was, with nothing beside it.
struct UnfitCase {
    const char* name;
    WriterFactory writer;
    std::function<ExportTable()> table;
    std::string message;
};

// Lets gtest print a case by its name instead of the struct's bytes.
void PrintTo(const UnfitCase& c, std::ostream* out) {
    *out << c.name;
}

class UnfitTable : public ::testing::TestWithParam<UnfitCase> {};

TEST_P(UnfitTable, FailsAndLeavesTheOldFile) {
    const UnfitCase& c = GetParam();
    TempDir folder;
    const auto file = folder / "Tidemark.out";
    writeFile(file, "the previous export");
    const ExportTable table = c.table();
    // The message is compared whole, including the closing "Nothing was written.".
    const std::string message = messageOf([&] { c.writer()->write(table, ExportOptions{}, file); });
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(readFile(file), "the previous export");
    // Any temporary or partial file left by the failed write would add an entry here.
    EXPECT_EQ(folderEntries(folder.path()), std::vector<std::string>{"Tidemark.out"});
}

INSTANTIATE_TEST_SUITE_P(
    Formats, UnfitTable,
    ::testing::Values(
        UnfitCase{"ParadoxAlphaTooLong", &makeWriterOf<ParadoxWriter>,
                  [] { return tableWithText(std::string(256, 'u')); },
                  "Cannot export to Paradox: the text of \"URL\" in row 2 is longer than the 255 "
                  "characters a field holds. Nothing was written."},
        UnfitCase{"DbaseCharacterTooLong", &makeWriterOf<DbfWriter>,
                  [] { return tableWithText(std::string(255, 'u')); },
                  "Cannot export to dBase: the value of \"URL\" in row 2 needs 255 characters; a "
                  "field holds 254. Nothing was written."},
        UnfitCase{"DbaseNulCharacter", &makeWriterOf<DbfWriter>,
                  [] { return tableWithText(std::string("cut\0short", 9)); },
                  "Cannot export to dBase: the text of \"URL\" in row 2 holds a NUL character the "
                  "format cannot hold. Nothing was written."},
        UnfitCase{"XlsTooManyRows", &makeWriterOf<XlsWriter>, [] { return tableWithRows(65536); },
                  "Cannot export to XLS: a worksheet holds at most 65536 rows. Nothing was "
                  "written."},
        UnfitCase{"ExcelCellTextTooLong", &makeWriterOf<XlsxWriter>,
                  [] { return tableWithText(std::string(32768, 'u')); },
                  "Cannot export to Excel: the text of \"URL\" in row 2 is longer than the 32767 "
                  "characters a cell holds. Nothing was written."},
        UnfitCase{"WordControlCharacter", &makeWriterOf<DocxWriter>,
                  [] { return tableWithText("bell\x07"); },
                  "Cannot export to Word: the text of \"URL\" in row 2 holds a control character "
                  "a document cannot hold. Nothing was written."},
        UnfitCase{"WksLabelTooLong", &makeWriterOf<WksWriter>,
                  [] { return tableWithText(std::string(240, 'u')); },
                  "Cannot export to WKS: the text of \"URL\" in row 2 is longer than the 239 "
                  "characters a label holds. Nothing was written."},
        UnfitCase{"QuattroTooManyRows", &makeWriterOf<QuattroWriter>,
                  [] { return tableWithRows(8192); },
                  "Cannot export to Quattro: a worksheet holds at most 8192 rows. Nothing was "
                  "written."},
        UnfitCase{"SpssDateBeforeGregorianCalendar", &makeWriterOf<SavWriter>,
                  [] {
                      ExportTable table = sampleTable();
                      // Row index 2, column 0 is reported as "Date" in row 3.
                      table.rows[2][0] = ExportDate{1500, 1, 1};
                      return table;
                  },
                  "Cannot export to SPSS: the date of \"Date\" in row 3 lies before the first "
                  "date SPSS holds. Nothing was written."},
        UnfitCase{"ExcelDateBefore1900", &makeWriterOf<XlsxWriter>,
                  [] {
                      ExportTable table = sampleTable();
                      // 1899-12-30 lies one year short of 1900, the first year the message allows.
                      table.rows[0][0] = ExportDate{1899, 12, 30};
                      return table;
                  },
                  "Cannot export to Excel: the date of \"Date\" in row 1 lies outside the years "
                  "1900 to 9999 a cell holds. Nothing was written."},
        UnfitCase{"XlsNumberBeyondDoublePrecision", &makeWriterOf<XlsWriter>,
                  [] {
                      ExportTable table = sampleTable();
                      // 9007199254740993 is 2^53 + 1, the smallest positive integer a double
                      // cannot represent exactly.
                      table.rows[0][1] = std::int64_t{9007199254740993};
                      return table;
                  },
                  "Cannot export to XLS: the number of \"Rank\" in row 1 has more digits than a "
                  "number cell holds exactly. Nothing was written."},
        UnfitCase{"AccessHasNoDriver", &makeWriterOf<AccessWriter>, [] { return sampleTable(); },
                  "Cannot export to Access: no driver for Microsoft Access databases is "
                  "installed. Nothing was written."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UnfitTableEveryFormat, ValueOfAnotherTypeThanItsColumnFails) {
    // Access is skipped, and its parameterized case expects a missing-driver failure instead.
    for (const auto& [name, writer] : kFormats) {
        if (std::string(name) == "Access")
            continue;
        TempDir folder;
        ExportTable table = sampleTable();
        // Rank gets text where the sample holds a number. Only the shared phrase is searched for,
        // since the prefix names each format.
        table.rows[0][1] = std::string("first");
        const std::string message =
            messageOf([&] { writer()->write(table, ExportOptions{}, folder / "t.out"); });
        EXPECT_NE(message.find("the value of \"Rank\" in row 1 is not of the column's type"),
                  std::string::npos)
            << name << ": " << message;
        // The fresh folder must stay empty; not even t.out may be created.
        EXPECT_TRUE(folderEntries(folder.path()).empty()) << name;
    }
}

// The worksheet formats refuse a number or date a cell cannot hold in the same words.
TEST(UnfitTableEveryWorksheet, ANumberOrDateACellCannotHoldFailsInTheSameWords) {
    const std::vector<BinaryFormat> worksheets = {{"XLS", &makeWriterOf<XlsWriter>},
                                                  {"Excel", &makeWriterOf<XlsxWriter>},
                                                  {"WKS", &makeWriterOf<WksWriter>},
                                                  {"Quattro", &makeWriterOf<QuattroWriter>}};
    ExportTable number = sampleTable();
    // The negative counterpart of 2^53 + 1, placed in "Page" of row 2.
    number.rows[1][2] = std::int64_t{-9007199254740993};
    ExportTable date = sampleTable();
    // Year 10000 lies past 9999, the last year the message allows.
    date.rows[2][0] = ExportDate{10000, 1, 1};
    for (const auto& [name, writer] : worksheets) {
        TempDir folder;
        EXPECT_EQ(messageOf([&] { writer()->write(number, ExportOptions{}, folder / "n.out"); }),
                  "Cannot export to " + std::string(name) +
                      ": the number of \"Page\" in row 2 has more digits than a number cell "
                      "holds exactly. Nothing was written.");
        EXPECT_EQ(messageOf([&] { writer()->write(date, ExportOptions{}, folder / "d.out"); }),
                  "Cannot export to " + std::string(name) +
                      ": the date of \"Date\" in row 3 lies outside the years 1900 to 9999 a "
                      "cell holds. Nothing was written.");
        EXPECT_TRUE(folderEntries(folder.path()).empty()) << name;
    }
}

// Runs `action` in a child process, as an ordinary user when the tests run as root (root writes
// into read-only folders), with writes limited to `fileSizeLimit` bytes when it is not zero.
// Returns the child's exit code.
int inChild(const std::function<int()>& action, rlim_t fileSizeLimit) {
    // The child leaves through _exit, so the parent's atexit handlers and unflushed stdio buffers
    // do not run a second time in it.
    const pid_t child = ::fork();
    if (child == 0) {
        // When root, the group is dropped before the user, because a process that is no longer
        // root could not change its group. Exit code 90 reports that either call failed.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(90);
        if (fileSizeLimit) {
            // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing
            // the child. The writer must therefore report that failure itself.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            // Soft and hard limits are both set. Exit code 91 reports that the limit could not be
            // set.
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(91);
        }
        ::_exit(action());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal yields 99, apart from failedWrite's 0 to 3 and the setup codes 90
    // and 91.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// 0 when the write failed with a message naming the failure, 1 when it succeeded, 2 otherwise.
int failedWrite(WriterFactory writer, const ExportTable& table, const std::filesystem::path& file) {
    // Returns 3 for any throw that is not an Exception. The tests' EXPECT_EQ(code, 0) thus fails
    // alike for success, an unnamed failure or a foreign exception.
    try {
        writer()->write(table, ExportOptions{}, file);
        return 1;
    } catch (const Exception& error) {
        const std::string& message = error.message();
        // Any message containing "Cannot" counts as naming the failure; the rest of the wording is
        // not checked.
        const bool named = message.find("Cannot") != std::string::npos;
        return named ? 0 : 2;
    } catch (...) {
        return 3;
    }
}

TEST(FailedWrite, ReadOnlyFolderGetsNoFile) {
    TempDir folder;
    const auto readOnly = folder / "read-only";
    // The inner folder becomes 0555 so the child cannot create entries in it. The outer folder
    // becomes 0755 so a dropped-privilege child can still reach it. The inner folder is set back
    // to 0755 at the end.
    std::filesystem::create_directory(readOnly);
    ::chmod(readOnly.c_str(), 0555);
    ::chmod(folder.path().c_str(), 0755);
    const ExportTable table = sampleTable();
    for (const auto& [name, writer] : kFormats) {
        // A limit of 0 means no file-size cap, so only the folder's permissions make the write
        // fail.
        const int code =
            inChild([&] { return failedWrite(writer, table, readOnly / "Tidemark.out"); }, 0);
        EXPECT_EQ(code, 0) << name;
    }
    // Checked once after all nine writers, so no writer may leave a file, partial or temporary.
    EXPECT_TRUE(folderEntries(readOnly).empty());
    ::chmod(readOnly.c_str(), 0755);
}

// A disk that fills up half-way through the file (writes limited to 16 KiB) leaves the old file
// and nothing else.
TEST(FailedWrite, FullDiskLeavesTheOldFile) {
    // 3000 copies of the first row, so the output runs past the 16384-byte cap.
    const ExportTable table = tableWithRows(3000);
    for (const auto& [name, writer] : kFormats) {
        // 0777 lets the child write in the folder even when it runs as the dropped user.
        TempDir folder;
        ::chmod(folder.path().c_str(), 0777);
        const auto file = folder / "Tidemark.out";
        writeFile(file, "the previous export");
        const int code = inChild([&] { return failedWrite(writer, table, file); }, 16384);
        EXPECT_EQ(code, 0) << name;
        // The old content must survive, so the writer cannot have truncated the target before the
        // write failed.
        EXPECT_EQ(readFile(file), "the previous export") << name;
        EXPECT_EQ(folderEntries(folder.path()), std::vector<std::string>{"Tidemark.out"}) << name;
    }
}

} // namespace
} // namespace tidemark::test
