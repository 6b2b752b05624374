/*
 * Tests IniFile, which reads and writes a profile file of sections and keys. Names match in any
 * case, values are trimmed and unquoted on read, and writes are held in memory until updateFile
 * saves the whole text with CRLF line endings. The cases pin the reading rules, integer parsing,
 * exact round trips of written values, and line breaks folded out of values. They also cover
 * untouched lines being kept, a failed save keeping the old file, how batched deletions leave the
 * text, and a save refusing to replace a path that is there but cannot be read.
 */
#include "platform/settings/IniFile.h"

#include "tests/support/ErrorMessage.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WriteProtection.h"

#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tidemark;
using tidemark::test::messageOf;
using tidemark::test::readFile;
using tidemark::test::TempDir;
using tidemark::test::writeFile;

namespace {

// Writes the text to FORM.INI in the folder, then opens that file.
IniFile iniWith(const TempDir& folder, const std::string& text) {
    writeFile(folder / "FORM.INI", text);
    return IniFile(folder / "FORM.INI");
}

struct StringCase {
    std::string file;
    std::string section;
    std::string key;
    std::string expected;
};

TEST(IniFile, ReadsValuesByTheProfileRules) {
    const std::string longValue(3000, 'x');
    // Each row gives file text, section, key and the expected value; (default) means the key was
    // not found. Values keep inner blanks but are trimmed at both ends. One matching quote pair
    // around the value is stripped, so mixed or lone quotes stay and ""twice"" loses only the
    // outer pair. Values are cut to 2047 characters whether quoted or not. The first of a repeated
    // key wins, and a repeated section is not read, so L is not found.
    const std::vector<StringCase> cases{
        {"[TDForm]\r\nLeft=10\r\n", "tdform", "LEFT", "10"},
        {"[S]\nK =  \t value with  inner  \t\n", "S", "K", "value with  inner"},
        {"  [ S ]  \n  K=spaced section\n", "s", "k", "spaced section"},
        {"[S]\nK=\"quoted\"\n", "S", "K", "quoted"},
        {"[S]\nK='single'\n", "S", "K", "single"},
        {"[S]\nK=\"mixed'\n", "S", "K", "\"mixed'"},
        {"[S]\nK=\"\"\n", "S", "K", ""},
        {"[S]\nK=\"\n", "S", "K", "\""},
        {"[S]\nK=\"\"twice\"\"\n", "S", "K", "\"twice\""},
        {"[S]\nK=  \" padded \"  \n", "S", "K", " padded "},
        {"[S]\nK=a=b\n", "S", "K", "a=b"},
        {"[S]\nK=" + longValue + "\n", "S", "K", longValue.substr(0, 2047)},
        {"[S]\nK=\"" + longValue + "\"\n", "S", "K", longValue.substr(0, 2047)},
        {"[S]\nK=first\nK=second\n", "S", "K", "first"},
        {"[S]\nK=first\n[T]\n[S]\nK=second\nL=later\n", "S", "L", "(default)"},
        {"K=before any section\n[S]\n", "S", "K", "(default)"},
        {"[S]\n; K=comment\nno equals sign\nK\n", "S", "K", "(default)"},
        {"[S]\nK=x\n", "T", "K", "(default)"},
        {"[S]\nK=\n", "S", "K", ""},
        {"", "S", "K", "(default)"},
    };
    // Each case uses a fresh folder so every file stands alone.
    for (const StringCase& c : cases) {
        TempDir folder;
        EXPECT_EQ(iniWith(folder, c.file).readString(c.section, c.key, "(default)"), c.expected)
            << c.file.substr(0, 60);
    }
    // A file in a missing folder reads as empty and gives the default.
    EXPECT_EQ(IniFile("/no/such/folder/FORM.INI").readString("S", "K", "none"), "none");
}

TEST(IniFile, ReadsIntegersAsDecimalOrHexadecimal) {
    // Accepts decimal with a sign, or hexadecimal with 0x, 0X or $, once quotes and spaces are
    // stripped. The whole text must parse and fit a 32-bit int, so $80000000 and 2147483648 give
    // the default -1 rather than a wrapped value; a sign before $ or after 0x is refused.
    const std::vector<std::pair<std::string, int>> cases{
        {"10", 10},
        {"-7", -7},
        {"+7", 7},
        {"0x50", 80},
        {"0X1f", 31},
        {"$50", 80},
        {"\"0x50\"", 80},
        {"  42 ", 42},
        {"-2147483648", INT_MIN},
        {"$7FFFFFFF", INT_MAX},
        {"$80000000", -1},
        {"2147483648", -1},
        {"$", -1},
        {"0x", -1},
        {"12abc", -1},
        {"abc", -1},
        {"", -1},
        {"1.5", -1},
        {"-$10", -1},
        {"- 5", -1},
        {"0x-5", -1},
    };
    for (const auto& [value, expected] : cases) {
        TempDir folder;
        EXPECT_EQ(iniWith(folder, "[S]\nN=" + value + "\n").readInteger("S", "n", -1), expected)
            << value;
    }
    TempDir folder;
    // A missing key gives the caller's default, 64.
    EXPECT_EQ(iniWith(folder, "[S]\n").readInteger("S", "N", 64), 64);
}

TEST(IniFile, WrittenValuesReadBackExactly) {
    // These values would be trimmed, unquoted or mistaken for other lines if written bare, yet
    // each must read back exactly, up to the 2047-character limit.
    const std::vector<std::string> values{"plain",
                                          "",
                                          " leading",
                                          "trailing\t",
                                          "\"blue widgets\"",
                                          "'single'",
                                          "\"\"",
                                          "\"",
                                          "'",
                                          "a=b",
                                          "\"half",
                                          "[Looks Like A Section]",
                                          "é ü",
                                          std::string(2047, 'z')};
    TempDir folder;
    {
        IniFile ini(folder / "FORM.INI");
        for (std::size_t i = 0; i < values.size(); ++i)
            ini.writeString("Values", "V" + std::to_string(i), values[i]);
        // Nothing reaches disk before updateFile, and the block ends this IniFile before the
        // reader opens the file.
        ini.updateFile();
    }
    const IniFile back(folder / "FORM.INI");
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(back.readString("values", "v" + std::to_string(i), "(missing)"), values[i]);
}

TEST(IniFile, LineBreaksInAValueNeverAddLines) {
    TempDir folder;
    {
        IniFile ini(folder / "FORM.INI");
        // Each CR and LF becomes one space: "\r\n" gives two spaces, and the final "\n" gives a
        // trailing space, which makes the writer quote the value. No section or key is injected.
        ini.writeString("FennickST", "Item1", "term\r\n[TDForm]\nLeft=-30000\rItem2=x\n");
        ini.updateFile();
    }
    EXPECT_EQ(readFile(folder / "FORM.INI"),
              "[FennickST]\r\nItem1=\"term  [TDForm] Left=-30000 Item2=x \"\r\n");
    const IniFile back(folder / "FORM.INI");
    EXPECT_FALSE(back.sectionExists("TDForm"));
    EXPECT_EQ(back.readString("FennickST", "Item2", "(missing)"), "(missing)");
}

TEST(IniFile, WritesKeepEveryOtherLine) {
    TempDir folder;
    // The replaced item1 keeps its place but takes the written spelling Item1. Item3 goes after
    // the section's last key, ahead of the blank line, and the new section TDForm is appended at
    // the end. Every line is saved with CRLF.
    IniFile ini = iniWith(folder, "; kept comment\n[FennickST]\nitem1=old\nItem2=two\n\n"
                                  "[Other]\nKey=value\n");
    ini.writeString("FENNICKST", "Item1", "new");
    ini.writeString("FennickST", "Item3", "three");
    ini.writeInteger("TDForm", "Left", -5);
    EXPECT_TRUE(ini.deleteKey("fennickst", "ITEM2"));
    // deleteKey reports false when no such key exists.
    EXPECT_FALSE(ini.deleteKey("FennickST", "Item9"));
    ini.updateFile();
    EXPECT_EQ(readFile(folder / "FORM.INI"),
              "; kept comment\r\n[FennickST]\r\nItem1=new\r\nItem3=three\r\n\r\n[Other]\r\n"
              "Key=value\r\n[TDForm]\r\nLeft=-5\r\n");
}

TEST(IniFile, UnwritableFileRaisesAndKeepsTheOldOne) {
    TempDir folder;
    // The folder is then made read-only, so the save cannot replace the file; the message names
    // the path and the old text stays on disk.
    IniFile ini = iniWith(folder, "[S]\nK=old\n");
    ini.writeString("S", "K", "new");
    ::chmod(folder.path().c_str(), 0555);
    std::string message;
    {
        tidemark::test::ModesEnforced modes;
        message = messageOf([&] { ini.updateFile(); });
    }
    ::chmod(folder.path().c_str(), 0755);
    EXPECT_EQ(message, "Unable to write to " + (folder / "FORM.INI").string());
    EXPECT_EQ(readFile(folder / "FORM.INI"), "[S]\nK=old\n");
}

// Deletions leave their lines marked until a change that adds or removes lines; every case ends
// as deleting the lines one at a time would have left the file.
struct DeletionCase {
    // what labels the trace; change runs on the opened file; expected is the text both in memory
    // and on disk.
    const char* what;
    std::string file;
    std::function<void(IniFile&)> change;
    std::string expected;
};

class IniFileDeletions : public testing::TestWithParam<DeletionCase> {};

// Checks the text three times: in memory after the change, on disk after saving, and again after
// reopening.
TEST_P(IniFileDeletions, LeaveTheFileAsSingleDeletionsWould) {
    SCOPED_TRACE(GetParam().what);
    TempDir folder;
    IniFile ini = iniWith(folder, GetParam().file);
    GetParam().change(ini);
    EXPECT_EQ(ini.text(), GetParam().expected);
    ini.updateFile();
    EXPECT_EQ(readFile(folder / "FORM.INI"), GetParam().expected);
    // Read back, the file indexes as the changed one did.
    const IniFile back(folder / "FORM.INI");
    EXPECT_EQ(back.text(), GetParam().expected);
}

// Lines Item<n>=v<n> for n from from to to, both included, each ending in CRLF; items(1, 3) gives
// three lines.
std::string items(int from, int to) {
    std::string text;
    for (int n = from; n <= to; ++n)
        text += "Item" + std::to_string(n) + "=v" + std::to_string(n) + "\r\n";
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, IniFileDeletions,
    testing::Values(
        DeletionCase{"a run in the middle of a section", "[S]\n" + items(1, 40) + "[T]\nA=1\n",
                     [](IniFile& ini) {
                         // Deletes Item16 through Item40, 25 lines, leaving Item1 through Item15;
                         // a second delete of Item16 finds nothing.
                         for (int n = 16; n <= 40; ++n)
                             EXPECT_TRUE(ini.deleteKey("s", "ITEM" + std::to_string(n)));
                         EXPECT_FALSE(ini.deleteKey("S", "Item16"));
                         EXPECT_EQ(ini.readString("S", "Item15", "-"), "v15");
                         EXPECT_EQ(ini.readString("S", "Item16", "-"), "-");
                     },
                     "[S]\r\n" + items(1, 15) + "[T]\r\nA=1\r\n"},
        DeletionCase{"a key named twice in its section: the later line takes its place",
                     "[S]\nA=1\nB=x\na=2\n",
                     [](IniFile& ini) {
                         // Once A=1 is gone, the later a=2 is the line read, and the write
                         // replaces that line with the written spelling A.
                         EXPECT_TRUE(ini.deleteKey("S", "A"));
                         EXPECT_EQ(ini.readString("S", "A", "-"), "2");
                         ini.writeString("S", "A", "3");
                         EXPECT_TRUE(ini.deleteKey("S", "B"));
                     },
                     "[S]\r\nA=3\r\n"},
        DeletionCase{"every line of a key named twice", "[S]\nA=1\nA=2\nC=3\n",
                     [](IniFile& ini) {
                         // Two deletions remove both A lines, so the third finds none.
                         EXPECT_TRUE(ini.deleteKey("S", "A"));
                         EXPECT_TRUE(ini.deleteKey("S", "A"));
                         EXPECT_FALSE(ini.deleteKey("S", "A"));
                         EXPECT_EQ(ini.readString("S", "A", "-"), "-");
                     },
                     "[S]\r\nC=3\r\n"},
        DeletionCase{"a new key goes behind the section's last line left",
                     "[S]\nA=1\nB=2\nC=3\n\n[T]\nD=4\n",
                     [](IniFile& ini) {
                         // E goes after A, the last line left in S, and ahead of the blank line. T
                         // keeps its header with no keys, and U is appended at the end.
                         EXPECT_TRUE(ini.deleteKey("S", "B"));
                         EXPECT_TRUE(ini.deleteKey("S", "C"));
                         ini.writeString("S", "E", "5");
                         EXPECT_TRUE(ini.deleteKey("T", "D"));
                         ini.writeString("U", "F", "6");
                     },
                     "[S]\r\nA=1\r\nE=5\r\n\r\n[T]\r\n[U]\r\nF=6\r\n"},
        DeletionCase{"deletions then a section erased", "[S]\nA=1\nB=2\n[T]\nC=3\n[S]\nB=9\n",
                     [](IniFile& ini) {
                         // Erasing T removes its header and key. The two [S] headers then stand
                         // next to each other, but the second is still a repeated section that is
                         // never read.
                         EXPECT_TRUE(ini.deleteKey("S", "A"));
                         ini.eraseSection("T");
                         EXPECT_EQ(ini.readString("S", "B", "-"), "2");
                         EXPECT_TRUE(ini.deleteKey("S", "B"));
                         // A repeated section's keys are never read, so never deleted.
                         EXPECT_FALSE(ini.deleteKey("S", "B"));
                     },
                     "[S]\r\n[S]\r\nB=9\r\n"},
        DeletionCase{"keys before any section are never read, so never deleted", "A=0\n[S]\nA=1\n",
                     [](IniFile& ini) {
                         // Only the A under [S] is deleted; the empty section name does not reach
                         // the line above the first header.
                         EXPECT_TRUE(ini.deleteKey("S", "A"));
                         EXPECT_FALSE(ini.deleteKey("S", "A"));
                         EXPECT_FALSE(ini.deleteKey("", "A"));
                     },
                     "A=0\r\n[S]\r\n"}),
    [](const testing::TestParamInfo<DeletionCase>& info) {
        // Test names are built from the index because the descriptions contain spaces, which test
        // names may not hold.
        return "Case" + std::to_string(info.index);
    });

// What stands where the file should be, and the message a save gives for it.
struct UnreadableCase {
    std::string name;
    std::function<void(const std::filesystem::path&)> make;
    std::string why;
};

// A settings file that is there but cannot be read reads as empty; replacing it with what the
// program holds would lose what it has, so the save says why and leaves it.
TEST(IniFile, AFileThatIsThereButCannotBeReadIsNeverReplaced) {
    using tidemark::test::HostileFile;
    const std::vector<UnreadableCase> cases{
        {"fifo", [](const auto& p) { tidemark::test::makeHostileFile(p, HostileFile::fifo); },
         "it is not a regular file"},
        {"folder", [](const auto& p) { tidemark::test::makeHostileFile(p, HostileFile::folder); },
         "it is not a regular file"},
        {"too large",
         [](const auto& p) {
             // A sparse file one byte over maxFileSize, which the message calls 4 MiB; the valid
             // section at its start must still not be read.
             tidemark::test::makeSparseFile(p, "[S]\nK=kept\n", IniFile::maxFileSize + 1);
         },
         "it is larger than 4 MiB"},
    };
    for (const UnreadableCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const auto path = folder / "FORM.INI";
        c.make(path);
        // symlink_status does not follow a link, so the type before and after compares the entry
        // itself.
        const auto before = std::filesystem::symlink_status(path);
        IniFile ini(path);
        EXPECT_EQ(ini.readString("S", "K", "(empty)"), "(empty)");
        ini.writeString("S", "K", "new");
        EXPECT_EQ(messageOf([&] { ini.updateFile(); }),
                  "Cannot read \"" + path.string() + "\": " + c.why + ".");
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), before.type());
        // The oversized file must also keep its size, which shows that it was not rewritten.
        if (before.type() == std::filesystem::file_type::regular) {
            EXPECT_EQ(std::filesystem::file_size(path), IniFile::maxFileSize + 1);
        }
    }
}

// With no file at all, the save creates one, with CRLF lines.
TEST(IniFile, AMissingFileIsCreatedBySave) {
    TempDir folder;
    IniFile ini(folder / "FORM.INI");
    ini.writeString("S", "K", "new");
    ini.updateFile();
    EXPECT_EQ(readFile(folder / "FORM.INI"), "[S]\r\nK=new\r\n");
}

} // namespace
