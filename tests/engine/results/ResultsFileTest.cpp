/*
 * Tests the results file format and its file I/O. ResultsFile::format writes a "columns,rows" size
 * line, six "cw column,width" lines, then "column,row,text" for each non-empty cell, with CR LF
 * line ends and line breaks inside a cell encoded as TAB and BS. ResultsFile::read parses such
 * bytes into a ResultsModel and ColumnWidths. ResultsFile::save and ResultsFile::open wrap those
 * two with file access and report failures as exceptions, whose messages messageOf captures. The
 * cases check what a read overwrites and what it keeps, the limit of a million results, and that
 * failed opens or saves leave the grid, the previous file and the folder untouched.
 */
#include "engine/results/ResultsFile.h"

#include "tests/support/ErrorMessage.h"
#include "tests/support/FullDisk.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/LongNames.h"
#include "tests/support/PythonScript.h"
#include "tests/support/StaleEntries.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WriteProtection.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace tidemark;
using tidemark::test::messageOf;
using tidemark::test::readFile;
using tidemark::test::TempDir;
using tidemark::test::writeFile;

namespace {

using Rows = std::vector<ResultsModel::Row>;

// The model's fixed header row. Format writes it as row 0, and every expected grid here starts
// with it.
const ResultsModel::Row& header() {
    return ResultsModel::headerRow();
}

// Six distinct cells tagged with the argument, so a cell that lands in the wrong row or column
// shows up in the comparison.
ResultsModel::Row resultRow(const std::string& tag) {
    return {"d" + tag, "r" + tag, "p" + tag, "u" + tag, "t" + tag, "e" + tag};
}

ResultsModel modelOf(const Rows& rows) {
    ResultsModel model;
    model.replaceRows(rows);
    return model;
}

// Copies every cell through cell(column, row) so whole grids can be compared with EXPECT_EQ.
Rows rowsOf(const ResultsModel& model) {
    Rows rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        ResultsModel::Row& copy = rows.emplace_back();
        for (int column = 0; column < ResultsModel::columnCount; ++column)
            copy[static_cast<std::size_t>(column)] = model.cell(column, row);
    }
    return rows;
}

// All six widths differ, so a test can see exactly which widths a file changed.
const ColumnWidths startWidths{40, 41, 42, 43, 44, 45};

// The header lines a saved grid without results holds, after its size and width lines.
std::string headerLines() {
    std::string lines;
    // Each header cell is saved as a "column,0,text" line, from column 0 to column 5.
    for (int column = 0; column < 6; ++column)
        lines +=
            std::to_string(column) + ",0," + header()[static_cast<std::size_t>(column)] + "\r\n";
    return lines;
}

struct ReadCase {
    const char* name;
    // The grid before the read. A cell the file never names keeps its old text while its row stays
    // inside the new row count: the grid without results keeps the old row 1.
    Rows before;
    // LF, CR and CR LF all end a line, and a last line with no line end is still read. Numbers are
    // read leniently: an empty number counts as 0, spaces and a plus sign are allowed, and
    // trailing letters are ignored, so "2x,1y" names column 2, row 1.
    std::string file;
    Rows after;
    // Differs from startWidths only where a cw line inside the column count sets a width. "cw  3
    // ,99px" sets column 3 to 99, while "cw 9,50", "cw -1,50" and "cw 2,-5" change nothing.
    ColumnWidths widthsAfter;
};

class ResultsFileReading : public testing::TestWithParam<ReadCase> {};

TEST_P(ResultsFileReading, GivesTheExpectedGrid) {
    const ReadCase& c = GetParam();
    ResultsModel model = modelOf(c.before);
    ColumnWidths widths = startWidths;
    int repaints = 0;
    // Counts update notifications, so the test can require at most one repaint per read, however
    // many lines the file holds.
    model.setUpdateListener([&] { ++repaints; });
    ResultsFile::read(c.file, "x.td", model, widths);
    EXPECT_EQ(rowsOf(model), c.after);
    EXPECT_EQ(widths, c.widthsAfter);
    EXPECT_LE(repaints, 1);
}

// The header plus two results; tenRows is the header plus nine.
const Rows threeRows{header(), resultRow("1"), resultRow("2")};
const Rows tenRows = [] {
    Rows rows{header()};
    for (int i = 1; i < 10; ++i)
        rows.push_back(resultRow(std::to_string(i)));
    return rows;
}();

ResultsModel::Row withCell(ResultsModel::Row row, int column, const std::string& text) {
    row[static_cast<std::size_t>(column)] = text;
    return row;
}

// The row with its first cells replaced by `texts`.
ResultsModel::Row withCells(ResultsModel::Row row, const std::vector<std::string>& texts) {
    for (std::size_t column = 0; column < texts.size(); ++column)
        row[column] = texts[column];
    return row;
}

// When a cell's text holds a BS, TAB reads as CR and BS as LF, and the text ends at its first CR:
// "one\t\btwo" gives "one" and "a\bb" gives "a\nb". Without a BS, a TAB stays a TAB. A later line
// for the same cell wins, and commas after the second one stay in the text. An empty first line
// keeps the old counts. "3,2" empties columns 3 to 5, "8,2" keeps six columns, and "6,1" still
// leaves the header and one empty row.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResultsFileReading,
    testing::Values(
        ReadCase{"ThreeRowFileShrinksATenRowGrid",
                 tenRows,
                 "6,3\r\n0,1,new\r\n",
                 {header(), withCell(resultRow("1"), 0, "new"), resultRow("2")},
                 startWidths},
        ReadCase{"TenRowFileGrowsAThreeRowGridWithEmptyRows", threeRows, "6,10\r\n5,9,last\r\n",
                 [] {
                     // The size line "6,10" grows the grid to ten rows. Rows 3 to 8 come back
                     // empty, and only cell 5 of row 9 is set.
                     Rows rows = threeRows;
                     rows.resize(10);
                     rows[9][5] = "last";
                     return rows;
                 }(),
                 startWidths},
        ReadCase{"GridWithoutResultsKeepsTheOldFirstRow",
                 threeRows,
                 "6,2\r\ncw 0,70\r\ncw 1,71\r\ncw 2,72\r\ncw 3,73\r\ncw 4,74\r\ncw 5,75\r\n" +
                     headerLines(),
                 {header(), resultRow("1")},
                 {70, 71, 72, 73, 74, 75}},
        ReadCase{"StoredLineBreaksCutTheText",
                 threeRows,
                 "6,3\r\n0,1,one\t\btwo\r\n1,1,x\ty\t\bz\r\n2,1,tab\talone\r\n3,1,a\bb\r\n",
                 {header(), withCells(resultRow("1"), {"one", "x", "tab\talone", "a\nb"}),
                  resultRow("2")},
                 startWidths},
        ReadCase{"EmptyFileChangesNothing", threeRows, "", threeRows, startWidths},
        ReadCase{"CellsAndWidthsOutsideTheCountsAreIgnored", threeRows,
                 "6,3\r\n7,1,far right\r\n0,99,far down\r\n-1,1,left\r\n0,-1,up\r\ncw 9,50\r\n"
                 "cw -1,50\r\ncw 2,-5\r\n",
                 threeRows, startWidths},
        ReadCase{"NumbersAreReadLeniently",
                 threeRows,
                 "6,2 x\r\n,1,no column\r\n 1, +1 ,spaced\r\n2x,1y,letters\r\ncw  3 ,99px\r\n",
                 {header(), withCells(resultRow("1"), {"no column", "spaced", "letters"})},
                 {40, 41, 42, 99, 44, 45}},
        ReadCase{"EmptyFirstLineKeepsTheCounts",
                 threeRows,
                 "\r\n0,2,kept counts\r\ncw 1,7\r\n",
                 {header(), resultRow("1"), withCell(resultRow("2"), 0, "kept counts")},
                 {40, 7, 42, 43, 44, 45}},
        ReadCase{"LinesNeverWrittenAreSkippedNotReadAsTheHeaderCell", threeRows,
                 "6,3\r\n\r\nno commas\r\n1,one comma\r\ncw\r\ncw 1\r\n", threeRows, startWidths},
        ReadCase{"LastLineWinsInAnyOrderAndCommasStayInTheText",
                 threeRows,
                 "6,3\r\n1,2,first\r\ncw 0,10\r\n1,2,second\r\n3,1,a,b,,c\r\ncw 0,20\r\n",
                 {header(), withCell(resultRow("1"), 3, "a,b,,c"),
                  withCell(resultRow("2"), 1, "second")},
                 {20, 41, 42, 43, 44, 45}},
        ReadCase{"FewerColumnsLeaveTheRestEmpty",
                 threeRows,
                 "3,2\r\n1,1,b\r\n4,1,beyond\r\n",
                 {ResultsModel::Row{header()[0], header()[1], header()[2], "", "", ""},
                  ResultsModel::Row{"d1", "b", "p1", "", "", ""}},
                 startWidths},
        ReadCase{"ColumnsBeyondTheSixthAreDropped",
                 threeRows,
                 "8,2\r\n7,1,seventh\r\n5,1,fifth\r\ncw 7,9\r\n",
                 {header(), withCell(resultRow("1"), 5, "fifth")},
                 startWidths},
        ReadCase{"ASingleRowFileLeavesOneEmptyRow",
                 threeRows,
                 "6,1\r\n0,1,ignored\r\n",
                 {header(), ResultsModel::Row{}},
                 startWidths},
        ReadCase{"LineEndsOfOtherSystemsAreLineEnds",
                 threeRows,
                 "6,3\n0,1,lf\r0,2,cr\r\n1,2,no end",
                 {header(), withCell(resultRow("1"), 0, "lf"),
                  withCell(withCell(resultRow("2"), 0, "cr"), 1, "no end")},
                 startWidths}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// A size line with a zero or negative count, no comma, no number, more than 1000 columns, more
// than 1,000,001 rows, or a row count that overflows is corrupt. Reading it throws and leaves the
// grid and widths as they were.
TEST(ResultsFile, SizeLinesThatGiveNoGridOrAnAbsurdOneAreCorrupt) {
    for (const std::string& file :
         std::vector<std::string>{"0,5\r\n", "5,0\r\n", "-1,3\r\n", "abc\r\n0,0,x\r\n", "6\r\n",
                                  "6,1000002\r\n", "6,99999999999999999999\r\n", "1001,2\r\n"}) {
        ResultsModel model = modelOf(threeRows);
        ColumnWidths widths = startWidths;
        EXPECT_EQ(messageOf([&] { ResultsFile::read(file, "/tmp/bad.td", model, widths); }),
                  "File contains no data or corrupt file /tmp/bad.td")
            << file;
        EXPECT_EQ(rowsOf(model), threeRows);
        EXPECT_EQ(widths, startWidths);
    }
    ResultsModel model = modelOf(threeRows);
    ColumnWidths widths = startWidths;
    // Both upper bounds are inclusive: 1000 columns by 1,000,000 rows is accepted and sizes the
    // grid.
    ResultsFile::read("1000,1000000\r\n", "big.td", model, widths);
    EXPECT_EQ(model.rowCount(), 1000000);
}

TEST(ResultsFile, WritesTheSizeWidthAndNonEmptyCellLines) {
    ResultsModel model =
        modelOf({header(), {"12/1/26", "3", "1", "<a href=\"x\">x, y</a>", "", "Demo"}});
    // Widths are written as given, 0 and -1 included. The empty cell 4 of row 1 gets no line, and
    // the comma inside cell 3 is written unescaped.
    const std::string expected = "6,2\r\ncw 0,43\r\ncw 1,50\r\ncw 2,0\r\ncw 3,244\r\ncw 4,-1\r\n"
                                 "cw 5,100\r\n" +
                                 headerLines() +
                                 "0,1,12/1/26\r\n1,1,3\r\n2,1,1\r\n3,1,<a href=\"x\">x, y</a>\r\n"
                                 "5,1,Demo\r\n";
    EXPECT_EQ(ResultsFile::format(model, {43, 50, 0, 244, -1, 100}), expected);
}

// On save, CR LF is written as TAB BS, a lone LF as BS and a lone CR as TAB, so no saved text
// contains a line end.
TEST(ResultsFile, LineBreaksInCellsNeverSplitALine) {
    ResultsModel model =
        modelOf({header(), {"cr\r\nlf", "lf only\nhere", "lone\rcr", "tab\tonly", "", "end\n"}});
    const std::string bytes = ResultsFile::format(model, startWidths);
    EXPECT_NE(bytes.find("0,1,cr\t\blf\r\n1,1,lf only\bhere\r\n2,1,lone\tcr\r\n3,1,tab\tonly\r\n"
                         "5,1,end\b\r\n"),
              std::string::npos);
    ResultsModel back;
    ColumnWidths widths(6, 64);
    // Reading the same bytes back gives "cr" for "cr\r\nlf", because the decoded text ends at its
    // first CR.
    ResultsFile::read(bytes, "x.td", back, widths);
    // A text whose only break is a lone CR holds no BS, so its TAB is read back as a TAB.
    EXPECT_EQ(rowsOf(back),
              (Rows{header(), {"cr", "lf only\nhere", "lone\tcr", "tab\tonly", "", "end\n"}}));
}

// Python splits the saved file into CR LF lines and fields as the format says, independently of
// our reader: every cell comes back, line breaks decoded, none splitting its line.
TEST(ResultsFile, AnotherReaderSeesTheSameLinesAndCells) {
    TempDir folder;
    const Rows rows{header(),
                    {"12/12/26", "1", "1", "<a href=\"x\">a, b</a>", "two\r\nlines", "lf\nonly"}};
    // Saved to a real file so that a separate Python script can check the bytes independently.
    ResultsFile::save((folder / "x.td").string(), modelOf(rows), {43, 50, 0, 244, 90, 120});
    // The script splits on CR LF and asserts that no stray CR or LF is left. It splits each cell
    // line at its first two commas only, and decodes TAB and BS only when the text holds a BS, so
    // "two\r\nlines" comes back whole.
    const std::string script = R"(import sys
data = open(sys.argv[1], 'rb').read()
lines = data.split(b'\r\n')
assert lines[-1] == b'' and all(b'\n' not in l and b'\r' not in l for l in lines)
print(lines[0].decode(), [l.decode() for l in lines[1:7]])
for line in lines[7:-1]:
    column, row, text = line.split(b',', 2)
    if b'\x08' in text:
        text = text.replace(b'\t', b'\r').replace(b'\x08', b'\n')
    print(int(column), int(row), repr(text.decode()))
)";
    const std::string output = tidemark::test::runPython(script, folder / "x.td");
    // The first printed line is the size line, followed by the list of the six width lines.
    std::string expected =
        "6,2 ['cw 0,43', 'cw 1,50', 'cw 2,0', 'cw 3,244', 'cw 4,90', 'cw 5,120']\n";
    for (int column = 0; column < 6; ++column)
        expected +=
            std::to_string(column) + " 0 '" + header()[static_cast<std::size_t>(column)] + "'\n";
    expected += "0 1 '12/12/26'\n1 1 '1'\n2 1 '1'\n3 1 '<a href=\"x\">a, b</a>'\n"
                "4 1 'two\\r\\nlines'\n5 1 'lf\\nonly'\n";
    EXPECT_EQ(output, expected);
}

TEST(ResultsFile, SavedGridOpensAsItWas) {
    TempDir folder;
    Rows rows{header()};
    // Each result holds a comma, non-ASCII bytes and HTML, none of which may disturb the line or
    // field splitting.
    for (int i = 1; i < 50; ++i)
        rows.push_back(resultRow(std::to_string(i) + ",\xC3\xA9 <b>html</b>"));
    // An empty cell gets no line in the file, yet it must still open as empty.
    rows[7][4] = "";
    const std::string path = (folder / "results.td").string();
    ResultsFile::save(path, modelOf(rows), {43, 50, 51, 244, 90, 120});

    ResultsModel opened;
    ColumnWidths widths = startWidths;
    ResultsFile::open(path, opened, widths);
    EXPECT_EQ(rowsOf(opened), rows);
    EXPECT_EQ(widths, (ColumnWidths{43, 50, 51, 244, 90, 120}));
    // Saving over an existing file replaces it without a trace of the old one.
    ResultsFile::save(path, modelOf(threeRows), startWidths);
    ResultsFile::open(path, opened, widths);
    EXPECT_EQ(rowsOf(opened), threeRows);
    // Only the results file is left in the folder, so saving over a file leaves no second file
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(ResultsFile, FilesThatCannotBeOpenedLeaveTheGrid) {
    TempDir folder;
    ResultsModel model = modelOf(threeRows);
    ColumnWidths widths = startWidths;
    // A missing file, a directory and an unreadable file each give "Cannot open file" followed by
    // the path as typed.
    const std::string missing = (folder / "typed name.td").string();
    EXPECT_EQ(messageOf([&] { ResultsFile::open(missing, model, widths); }),
              "Cannot open file " + missing);
    EXPECT_EQ(messageOf([&] { ResultsFile::open(folder.path().string(), model, widths); }),
              "Cannot open file " + folder.path().string());
    const std::string locked = (folder / "locked.td").string();
    writeFile(locked, "6,2\r\n0,1,secret\r\n");
    ::chmod(locked.c_str(), 0);
    {
        tidemark::test::ModesEnforced modes;
        EXPECT_EQ(messageOf([&] { ResultsFile::open(locked, model, widths); }),
                  "Cannot open file " + locked);
    }
    EXPECT_EQ(rowsOf(model), threeRows);
    EXPECT_EQ(widths, startWidths);
}

class ResultsFileSpecial : public testing::TestWithParam<tidemark::test::HostileFileCase> {};

TEST_P(ResultsFileSpecial, CannotBeOpenedAndIsToldAtOnce) {
    TempDir folder;
    const std::string path = (folder / "strange.td").string();
    // makeHostileFile creates each kind from hostileFileCases at the path. Every kind must fail
    // with the same message, leaving the grid and widths unchanged.
    tidemark::test::makeHostileFile(path, GetParam().kind);
    ResultsModel model = modelOf(threeRows);
    ColumnWidths widths = startWidths;
    std::string message;
    // finishesWithoutHanging wraps the open, so a kind that blocks a read fails this check instead
    // of stalling the suite.
    EXPECT_TRUE(tidemark::test::finishesWithoutHanging(
        [&] { message = messageOf([&] { ResultsFile::open(path, model, widths); }); }, path));
    EXPECT_EQ(message, "Cannot open file " + path);
    EXPECT_EQ(rowsOf(model), threeRows);
    EXPECT_EQ(widths, startWidths);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ResultsFileSpecial,
                         testing::ValuesIn(tidemark::test::hostileFileCases()),
                         tidemark::test::HostileFileCaseName{});

// The file is read as it is parsed, never held whole: a size line that gives no grid ends the
// read before the rest of a 1 GiB file costs any memory.
TEST(ResultsFile, ACorruptSizeLineFailsBeforeTheRestIsRead) {
    TempDir folder;
    const std::string path = (folder / "huge.td").string();
    // A sparse file of 1 << 30 bytes (1 GiB) whose first line "abc" cannot be a size line.
    tidemark::test::makeSparseFile(path, "abc\r\n", 1ULL << 30);
    ResultsModel model = modelOf(threeRows);
    ColumnWidths widths = startWidths;
    std::string message;
    const long long growth = tidemark::test::peakMemoryGrowth(
        [&] { message = messageOf([&] { ResultsFile::open(path, model, widths); }); });
    EXPECT_EQ(message, "File contains no data or corrupt file " + path);
    // 64 << 20 is 64 MiB. Staying below it shows that open parses as it reads and fails at the
    // first line, instead of loading the whole file.
    EXPECT_LT(growth, 64LL << 20);
    EXPECT_EQ(rowsOf(model), threeRows);
}

// Save and Open agree on the largest grid: a million results with the header row open again,
// and one more is refused before anything is written.
TEST(ResultsFile, TheLargestGridSavedOpensAndALargerOneIsRefusedBeforeWriting) {
    TempDir folder;
    const std::string path = (folder / "million.td").string();
    // maxResultRows results; the grid also holds the header row, so it has largest + 1 rows.
    constexpr int largest = static_cast<int>(ResultsFile::maxResultRows);
    {
        ResultsModel grid;
        grid.setRowCount(largest + 1);
        grid.setCell(0, 1, "first");
        // The first and last cells of the grid are set, to show that both ends survive the round
        // trip.
        grid.setCell(5, largest, "last");
        ResultsFile::save(path, grid, startWidths);
    }
    const std::string saved = readFile(path);
    // The size line counts the header row too: 1,000,000 results make "6,1000001".
    EXPECT_TRUE(saved.starts_with("6,1000001\r\n")) << saved.substr(0, 12);
    {
        ResultsModel opened;
        ColumnWidths widths(6, 64);
        ResultsFile::open(path, opened, widths);
        EXPECT_EQ(opened.rowCount(), largest + 1);
        EXPECT_EQ(opened.cell(0, 1), "first");
        EXPECT_EQ(opened.cell(5, largest), "last");
        EXPECT_EQ(widths, startWidths);

        // One more row makes 1,000,001 results. Save must refuse with a message giving both
        // counts, before it writes any byte.
        opened.addRow();
        EXPECT_EQ(messageOf([&] { ResultsFile::save(path, opened, startWidths); }),
                  "Cannot save " + path +
                      ": a results file holds at most 1000000 results, the grid has 1000001. "
                      "Delete some and save again.");
    }
    // The earlier save is still there byte for byte, and no partial file is left in the folder.
    EXPECT_TRUE(readFile(path) == saved);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(ResultsFile, FailedSaveLeavesThePreviousFileByteForByte) {
    TempDir folder;
    const std::string path = (folder / "kept.td").string();
    const std::string previous = "6,2\r\nthe previous file\r\n";
    writeFile(path, previous);
    Rows big{header()};
    for (int i = 1; i < 2000; ++i)
        big.push_back(resultRow(std::to_string(i)));

    // A full disk: the file size limit makes the write fail part-way.
    {
        // SIGXFSZ is ignored so that going over the size limit makes the write fail with "File too
        // large" instead of ending the process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit limited = old;
        // A soft limit of 4096 bytes on file size, smaller than the 2000-row grid's file, so the
        // save fails part-way.
        limited.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &limited);
        const std::string message =
            messageOf([&] { ResultsFile::save(path, modelOf(big), startWidths); });
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(message, "Cannot save " + path + ": File too large");
    }
    // The failed save kept the previous contents, and the folder still holds one file.
    EXPECT_TRUE(readFile(path) == previous);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

    // A read-only file, and a read-only folder.
    ::chmod(path.c_str(), 0444);
    {
        tidemark::test::ModesEnforced modes;
        // A file that cannot be written gives "Cannot Create" with a capital C. Failures during
        // the write give "Cannot save path: " followed by the system's error text.
        EXPECT_EQ(messageOf([&] { ResultsFile::save(path, modelOf(big), startWidths); }),
                  "Cannot Create " + path);
    }
    EXPECT_TRUE(readFile(path) == previous);
    ::chmod(path.c_str(), 0644);
    ::chmod(folder.path().c_str(), 0555);
    {
        tidemark::test::ModesEnforced modes;
        EXPECT_EQ(messageOf([&] { ResultsFile::save(path, modelOf(big), startWidths); }),
                  "Cannot Create " + path);
        const std::string fresh = (folder / "fresh.td").string();
        EXPECT_EQ(messageOf([&] { ResultsFile::save(fresh, modelOf(big), startWidths); }),
                  "Cannot Create " + fresh);
    }
    ::chmod(folder.path().c_str(), 0755);
    EXPECT_TRUE(readFile(path) == previous);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
    // A path inside a folder that does not exist fails the same way.
    const std::string noFolder = (folder / "missing" / "x.td").string();
    EXPECT_EQ(messageOf([&] { ResultsFile::save(noFolder, modelOf(big), startWidths); }),
              "Cannot Create " + noFolder);
}

TEST(ResultsFile, SaveOnAFullDiskNamesTheFileAndKeepsThePreviousOne) {
    TempDir folder;
    const std::string path = (folder / "kept.td").string();
    Rows big{header()};
    for (int i = 1; i < 2000; ++i)
        big.push_back(resultRow(std::to_string(i)));
    // onFullDisk runs the lambda on a file system of 16 KiB in the folder and returns nullopt when
    // no such file system can be mounted. The report joins the message, whether the old file was
    // kept, and the number of names in the folder.
    const std::optional<std::string> report =
        tidemark::test::onFullDisk(folder.path(), 16 * 1024, [&] {
            writeFile(path, "6,2\r\nthe previous file\r\n");
            const std::string message =
                messageOf([&] { ResultsFile::save(path, modelOf(big), startWidths); });
            const bool kept = readFile(path) == "6,2\r\nthe previous file\r\n";
            return message + (kept ? "; kept" : "; changed") + "; " +
                   std::to_string(tidemark::test::namesIn(folder.path()).size());
        });
    if (!report)
        GTEST_SKIP() << "this system lets no process mount a file system of its own";
    EXPECT_EQ(*report, "Cannot save " + path + ": No space left on device; kept; 1");
}

TEST(ResultsFile, SaveKeepsTheUsersFilesNamedLikeItsTemporaries) {
    TempDir folder;
    const std::string path = (folder / "r.td").string();
    writeFile(path, "6,0\r\n");
    // UserLookAlikes places the user's own files whose names look like those save could use for
    // its own work. Save must neither overwrite nor remove any of them.
    const tidemark::test::UserLookAlikes users(path);
    ResultsFile::save(path, modelOf(threeRows), startWidths);
    EXPECT_TRUE(users.lost().empty());
    std::vector<std::string> expected = users.names();
    expected.push_back("r.td");
    std::sort(expected.begin(), expected.end());
    // Afterwards the folder holds exactly those files plus r.td.
    EXPECT_EQ(tidemark::test::namesIn(folder.path()), expected);
}

TEST(ResultsFile, SavesUnderTheLongestNamesAFolderHolds) {
    TempDir folder;
    std::vector<std::string> saved;
    // For each letter, longNames gives names up to the longest the folder accepts. Each one must
    // save and open again, and only the saved names may remain.
    for (const std::string& letter : tidemark::test::longNameLetters())
        for (const std::string& name : tidemark::test::longNames(letter, ".td")) {
            SCOPED_TRACE(name.size());
            const std::string path = (folder / name).string();
            EXPECT_EQ(messageOf([&] { ResultsFile::save(path, modelOf(threeRows), startWidths); }),
                      "(no error)");
            ResultsModel opened;
            ColumnWidths widths = startWidths;
            ResultsFile::open(path, opened, widths);
            EXPECT_EQ(rowsOf(opened), threeRows);
            saved.push_back(name);
        }
    std::sort(saved.begin(), saved.end());
    EXPECT_EQ(tidemark::test::namesIn(folder.path()), saved);
}

TEST(ResultsFile, SaveThroughASymbolicLinkWritesItsTargetAndKeepsTheLink) {
    TempDir folder;
    std::filesystem::create_directory(folder / "real");
    const std::string real = (folder / "real" / "r.td").string();
    writeFile(real, "6,0\r\n");
    const std::string link = (folder / "r.td").string();
    std::filesystem::create_symlink("real/r.td", link);
    // Saving through the link writes the file it points to and keeps the link itself a symbolic
    // link.
    ResultsFile::save(link, modelOf(threeRows), startWidths);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    ResultsModel opened;
    ColumnWidths widths = startWidths;
    ResultsFile::open(real, opened, widths);
    EXPECT_EQ(rowsOf(opened), threeRows);
    // The target's folder ends up holding only r.td.
    EXPECT_EQ(tidemark::test::namesIn(folder / "real"), std::vector<std::string>{"r.td"});
}

// Root may write anything; a file without a write bit is still meant to be read-only.
TEST(ResultsFile, SaveRefusesAReadOnlyFileEvenForRoot) {
    TempDir folder;
    const std::string path = (folder / "r.td").string();
    writeFile(path, "6,0\r\n");
    ::chmod(path.c_str(), 0444);
    // Without write bits, save refuses even when mode checks would let it through, and the file
    // keeps its contents.
    EXPECT_EQ(messageOf([&] { ResultsFile::save(path, modelOf(threeRows), startWidths); }),
              "Cannot Create " + path);
    EXPECT_EQ(readFile(path), "6,0\r\n");
}

} // namespace
