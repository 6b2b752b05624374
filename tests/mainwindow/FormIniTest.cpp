/*
 * Tests FormIni, which keeps window placement, two fifteen-entry histories and six column widths
 * in a FORM.INI file inside a given folder. Reads fall back to built-in design values, key by key,
 * and a file that is missing, unreadable or far too large reads as missing without blocking or
 * being loaded. Writes are staged on the object and reach the disk only in updateFile, which
 * writes CRLF lines and leaves unrelated keys and sections in place. One test runs Python's
 * configparser over a written file to show other INI readers agree.
 */
#include "mainwindow/FormIni.h"

#include "tests/support/HostileFiles.h"
#include "tests/support/PythonScript.h"
#include "tests/support/TestPaths.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace tidemark;
using tidemark::test::readFile;
using tidemark::test::TempDir;
using tidemark::test::writeFile;

namespace {

// FormIni takes its folder as a string with a trailing slash. The first test shows it then uses
// folder/FORM.INI.
std::string folderOf(const TempDir& folder) {
    return folder.path().string() + "/";
}

// The text is on disk before the FormIni is constructed, so the object sees this content.
FormIni formIniWith(const TempDir& folder, const std::string& text) {
    writeFile(folder / "FORM.INI", text);
    return FormIni(folderOf(folder));
}

// Numbers entries from 1, for example entries(3, "x") gives x1, x2, x3.
std::vector<std::string> entries(int count, const std::string& prefix) {
    std::vector<std::string> list;
    for (int i = 1; i <= count; ++i)
        list.push_back(prefix + std::to_string(i));
    return list;
}

// The design placement is Left 75, Top 86, Right 769, Bottom 600, so the width is 769 - 75 = 694
// and the height is 600 - 86 = 514.
TEST(FormIni, MissingFileGivesTheDesignState) {
    TempDir folder;
    const FormIni ini(folderOf(folder));
    EXPECT_EQ(ini.path(), folder / "FORM.INI");
    const WindowPlacement placement = ini.readPlacement();
    EXPECT_EQ(placement, FormIni::designPlacement);
    EXPECT_EQ(placement.width(), 694);
    EXPECT_EQ(placement.height(), 514);
    EXPECT_TRUE(ini.readHistory(FormIni::searchTermSection).empty());
    EXPECT_EQ(ini.readColumnWidths(FormIni::columnWidthSection), std::vector<int>(6, 64));
}

void expectDesignState(const FormIni& ini) {
    EXPECT_EQ(ini.readPlacement(), FormIni::designPlacement);
    EXPECT_TRUE(ini.readHistory(FormIni::searchTermSection).empty());
    EXPECT_TRUE(ini.readHistory(FormIni::urlSection).empty());
    EXPECT_EQ(ini.readColumnWidths(FormIni::columnWidthSection), std::vector<int>(6, 64));
}

// One instance runs per hostile file kind, each named through HostileFileCaseName.
class FormIniUnreadable : public testing::TestWithParam<tidemark::test::HostileFileCase> {};

// Such a file reads as a missing one, at once: start-up neither waits on a FIFO nor ends on a
// folder nor fills the memory from a device.
TEST_P(FormIniUnreadable, GivesTheDesignStateAtOnce) {
    TempDir folder;
    tidemark::test::makeHostileFile(folder / "FORM.INI", GetParam().kind);
    EXPECT_TRUE(tidemark::test::finishesWithoutHanging(
        [&] { expectDesignState(FormIni(folderOf(folder))); }, folder / "FORM.INI"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, FormIniUnreadable,
                         testing::ValuesIn(tidemark::test::hostileFileCases()),
                         tidemark::test::HostileFileCaseName{});

// The sparse file is 1 GiB with a valid-looking start. Staying under 64 MiB of growth and still
// giving the design state shows its content is neither loaded nor used.
TEST(FormIni, AFileFarLargerThanSettingsReadsAsMissingWithoutBeingRead) {
    TempDir folder;
    tidemark::test::makeSparseFile(folder / "FORM.INI", "[TDForm]\r\nLeft=1\r\n", 1ULL << 30);
    const long long growth =
        tidemark::test::peakMemoryGrowth([&] { expectDesignState(FormIni(folderOf(folder))); });
    EXPECT_LT(growth, 64LL << 20);
}

// The section name is matched without regard to case. Hex is read with either $ or 0x, and any
// non-zero Maximized counts as true. A zero or reversed width or height, a width like 100000 or
// extreme ints reset the whole rectangle but keep Maximized. A width of 32767 (32727 - (-40)) is
// still accepted.
TEST(FormIni, PlacementFallsBackKeyByKeyAndForAbsurdSizes) {
    const std::vector<std::pair<std::string, WindowPlacement>> cases{
        {"Left=10\nTop=20\nRight=810\nBottom=620\nMaximized=1", {10, 20, 810, 620, true}},
        {"Left=100\nRight=abc\nMaximized=0", {100, 86, 769, 600, false}},
        {"Left=$10\nTop=0x10\nMaximized=2", {16, 16, 769, 600, true}},
        {"Maximized=yes", {75, 86, 769, 600, false}},
        {"Left=500\nRight=500", {75, 86, 769, 600, false}},
        {"Top=700\nMaximized=1", {75, 86, 769, 600, true}},
        {"Right=100000", {75, 86, 769, 600, false}},
        {"Left=-2147483648\nRight=2147483647", {75, 86, 769, 600, false}},
        {"Left=-40\nTop=-30\nRight=32727\nBottom=570", {-40, -30, 32727, 570, false}},
    };
    for (const auto& [keys, expected] : cases) {
        TempDir folder;
        EXPECT_EQ(formIniWith(folder, "[tdform]\n" + keys + "\n").readPlacement(), expected)
            << keys;
    }
}

// Keys come out in a fixed order with the section name in its canonical case, and the file reads
// back to the same placement.
TEST(FormIni, PlacementIsWrittenInItsOrder) {
    TempDir folder;
    FormIni ini(folderOf(folder));
    ini.writePlacement({12, 34, 812, 634, true});
    ini.updateFile();
    EXPECT_EQ(readFile(folder / "FORM.INI"),
              "[TDForm]\r\nLeft=12\r\nTop=34\r\nRight=812\r\nBottom=634\r\nMaximized=1\r\n");
    EXPECT_EQ(FormIni(folderOf(folder)).readPlacement(), (WindowPlacement{12, 34, 812, 634, true}));
}

// Every missing entry is written as an empty key up to Item15. Reading stops at the first empty
// value, so a, (empty), c gives just a. Section lookup ignores case.
TEST(FormIni, HistoriesWriteFifteenKeysAndReadToTheFirstEmptyOne) {
    TempDir folder;
    FormIni ini(folderOf(folder));
    ini.writeHistory(FormIni::searchTermSection, {"newest", "middle", "oldest"});
    ini.updateFile();
    std::string expected = "[FennickST]\r\nItem1=newest\r\nItem2=middle\r\nItem3=oldest\r\n";
    for (int n = 4; n <= 15; ++n)
        expected += "Item" + std::to_string(n) + "=\r\n";
    EXPECT_EQ(readFile(folder / "FORM.INI"), expected);
    EXPECT_EQ(FormIni(folderOf(folder)).readHistory("FENNICKST"),
              (std::vector<std::string>{"newest", "middle", "oldest"}));

    TempDir gap;
    EXPECT_EQ(
        formIniWith(gap, "[FennickURL]\nItem1=a\nItem2=\nItem3=c\n").readHistory("FennickURL"),
        (std::vector<std::string>{"a"}));
}

// Reading returns all 20 entries, while writing keeps only the first 15, which are the newest.
TEST(FormIni, ALongHistoryKeepsItsNewestFifteen) {
    TempDir folder;
    std::string file = "[FennickURL]\n";
    for (int n = 1; n <= 20; ++n)
        file += "Item" + std::to_string(n) + "=site" + std::to_string(n) + "\n";
    FormIni ini = formIniWith(folder, file);
    const std::vector<std::string> loaded = ini.readHistory(FormIni::urlSection);
    EXPECT_EQ(loaded, entries(20, "site"));
    ini.writeHistory(FormIni::urlSection, loaded);
    ini.updateFile();
    EXPECT_EQ(FormIni(folderOf(folder)).readHistory(FormIni::urlSection), entries(15, "site"));
}

// The keys past the fifteenth go up to the first one missing, each once: the rest of the file
// stays, a second line of a key named twice among them as well.
TEST(FormIni, WritingBackRemovesTheKeysPastTheFifteenthUpToAGap) {
    TempDir folder;
    std::string file = "[FennickST]\n";
    for (int n = 1; n <= 3000; ++n)
        file += "Item" + std::to_string(n) + "=term" + std::to_string(n) + "\n";
    file += "item20=again\nItem3002=after the gap\nOther=kept\n[TDForm]\nLeft=5\n";
    FormIni ini = formIniWith(folder, file);
    ini.writeHistory(FormIni::searchTermSection, entries(2, "new"));
    ini.updateFile();
    std::string expected = "[FennickST]\r\nItem1=new1\r\nItem2=new2\r\n";
    for (int n = 3; n <= FormIni::historyKeys; ++n)
        expected += "Item" + std::to_string(n) + "=\r\n";
    expected += "item20=again\r\nItem3002=after the gap\r\nOther=kept\r\n[TDForm]\r\nLeft=5\r\n";
    EXPECT_EQ(readFile(folder / "FORM.INI"), expected);
}

// Quotes and padding survive a round trip. A 3000-character entry comes back cut to 2047, and a
// newline inside an entry comes back as a blank.
TEST(FormIni, OddEntriesComeBackAsTheyWere) {
    TempDir folder;
    const std::vector<std::string> history{"\"blue widgets\"", "  padded  ", "\"\"", "'quoted'",
                                           "after the odd ones"};
    {
        FormIni ini(folderOf(folder));
        ini.writeHistory(FormIni::searchTermSection, history);
        ini.writeHistory(FormIni::urlSection, {std::string(3000, 'u'), "dropped\ntext"});
        ini.updateFile();
    }
    const FormIni back(folderOf(folder));
    EXPECT_EQ(back.readHistory(FormIni::searchTermSection), history);
    EXPECT_EQ(back.readHistory(FormIni::urlSection),
              (std::vector<std::string>{std::string(2047, 'u'), "dropped text"}));
}

// Col1 (not a number), Col2 (missing), Col4 (negative) and Col5 (too large) fall back to 64, while
// 0x50 gives 80. Writing updates existing keys in place and appends the missing Col2 at the end.
TEST(FormIni, ColumnWidthsDefaultTo64) {
    TempDir folder;
    FormIni ini = formIniWith(
        folder, "[FennickURLGrid]\nCol0=43\nCol1=abc\nCol3=0x50\nCol4=-5\nCol5=$FFFFFF\n");
    EXPECT_EQ(ini.readColumnWidths(FormIni::columnWidthSection),
              (std::vector<int>{43, 64, 64, 80, 64, 64}));
    ini.writeColumnWidths(FormIni::columnWidthSection, {10, 20, 30, 40, 50, 600});
    ini.updateFile();
    EXPECT_EQ(readFile(folder / "FORM.INI"), "[FennickURLGrid]\r\nCol0=10\r\nCol1=20\r\nCol3=40\r\n"
                                             "Col4=50\r\nCol5=600\r\nCol2=30\r\n");
}

// Python's own INI reader sees the same sections, keys and plain values.
TEST(FormIni, AnotherIniReaderReadsTheFile) {
    TempDir folder;
    {
        FormIni ini(folderOf(folder));
        ini.writeHistory(FormIni::searchTermSection, {"blue widgets", "red"});
        ini.writeHistory(FormIni::urlSection, {});
        ini.writeColumnWidths(FormIni::columnWidthSection, {43, 50, 60, 244, 90, 121});
        ini.writePlacement({75, 86, 769, 600, false});
        ini.updateFile();
    }
    const std::string script =
        "import configparser,sys\n"
        "c=configparser.ConfigParser(interpolation=None)\n"
        "c.read(sys.argv[1])\n"
        "print(c.sections())\n"
        "print(c['FennickST']['item1'], c['FennickST']['Item2'], repr(c['FennickST']['item15']))\n"
        "print(len(c['FennickURL']), c['FennickURLGrid']['col5'], c['TDForm']['bottom'])\n";
    const std::string output = tidemark::test::runPython(script, folder / "FORM.INI");
    EXPECT_EQ(output, "['FennickST', 'FennickURL', 'FennickURLGrid', 'TDForm']\n"
                      "blue widgets red ''\n"
                      "15 121 600\n");
}

} // namespace
