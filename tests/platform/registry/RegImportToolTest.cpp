/*
 * Runs the built tidemark-regimport tool through the shell and checks its exit codes and the hives
 * it leaves. It exits 0 after importing files, or standard input for "-", into the hive named by
 * --hive or by TIDEMARK_HKLM. It exits 1 with a message, leaving the hive untouched, when a file
 * is damaged or the write fails, and 2 with its usage when no file is given.
 */
#include "platform/registry/Registry.h"
#include "tests/platform/registry/HiveTestSupport.h"
#include "tests/support/TestPaths.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace tidemark {
namespace {

using test::readFile;
using test::writeFile;

struct ToolRun {
    int exitCode;
    std::string output;
};

// Runs the import tool through the shell, with `environment` in front of it.
ToolRun runRegImport(const std::string& arguments, const std::string& environment = "") {
    // The tool is found under the build's binary folder.
    const std::string tool = (test::binaryDir() / "tools" / "tidemark-regimport").string();
    // `environment` comes before the quoted tool, so it may be variable assignments or a shell
    // command ended by ";"; 2>&1 puts error messages into the output.
    const std::string command = environment + " '" + tool + "' " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {-1, "cannot start " + tool};
    std::string output;
    char buffer[256];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, got);
    const int status = ::pclose(pipe);
    // A tool ended by a signal reports -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

class RegImportToolTest : public testing::Test {
protected:
    test::TempDir folder;
    // The etc/tidemark folders do not exist at first, so creating the hive also means creating its
    // folders.
    std::filesystem::path hivePath = folder / "etc" / "tidemark" / "hklm.reg";
    std::string hiveArgument = "--hive '" + hivePath.string() + "' ";
};

TEST_F(RegImportToolTest, CreatesTheHiveWithItsKeys) {
    writeFile(folder / "setup.reg", "REGEDIT4\r\n\r\n"
                                    "[HKEY_LOCAL_MACHINE\\Software\\Veltrami\\Network]\r\n"
                                    "\"HTTPReadTimeout\"=\"30000\"\r\n"
                                    "[HKEY_LOCAL_MACHINE\\Software\\Veltrami\\MsgShow]\r\n");
    // The sections carry HKEY_LOCAL_MACHINE and CRLF line ends, while the Registry below opens
    // keys without that root.
    const ToolRun run = runRegImport(hiveArgument + "'" + (folder / "setup.reg").string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Registry registry(hivePath);
    ASSERT_TRUE(registry.OpenKey("Software\\Veltrami\\Network"));
    EXPECT_EQ(registry.ReadString("HTTPReadTimeout"), "30000");
    // A key with no values is still created.
    EXPECT_TRUE(registry.OpenKey("Software\\Veltrami\\MsgShow"));
}

TEST_F(RegImportToolTest, MergesIntoTheHiveNamedByTheEnvironment) {
    std::filesystem::create_directories(hivePath.parent_path());
    writeFile(hivePath, test::installedHive);
    writeFile(folder / "a.reg",
              "REGEDIT4\n[Software\\Veltrami\\Network]\n\"httpreadtimeout\"=\"5\"\n");
    writeFile(folder / "b.reg", "REGEDIT4\n[Software\\Veltrami\\Network]\n\"HTTPPort\"=\"80\"\n");
    // "-" reads b.reg from standard input; a.reg's lowercase name must replace the existing
    // HTTPReadTimeout.
    const ToolRun run = runRegImport("'" + (folder / "a.reg").string() + "' - < '" +
                                         (folder / "b.reg").string() + "'",
                                     "TIDEMARK_HKLM='" + hivePath.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Registry registry(hivePath);
    ASSERT_TRUE(registry.OpenKey("Software\\Veltrami\\Network"));
    EXPECT_EQ(registry.ReadString("HTTPReadTimeout"), "5");
    EXPECT_EQ(registry.ReadString("HTTPPort"), "80");
    // Values and keys that no import names must stay.
    EXPECT_EQ(registry.ReadString("FTPLastSE3"), "old marker");
    EXPECT_TRUE(registry.OpenKey("Software\\Veltrami\\File Locations"));
}

TEST_F(RegImportToolTest, DamagedFileChangesNothing) {
    std::filesystem::create_directories(hivePath.parent_path());
    writeFile(hivePath, test::installedHive);
    writeFile(folder / "good.reg", "REGEDIT4\n[Software\\New]\n\"a\"=\"b\"\n");
    writeFile(folder / "bad.reg", "REGEDIT4\n[Software\\New]\n\"a\"=dword:xyz\n");
    const ToolRun run = runRegImport(hiveArgument + "'" + (folder / "good.reg").string() + "' '" +
                                     (folder / "bad.reg").string() + "'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("bad.reg\", line 3: "), std::string::npos) << run.output;
    // good.reg comes first, yet nothing of it may be stored.
    EXPECT_EQ(readFile(hivePath), test::installedHive);
}

TEST_F(RegImportToolTest, WithoutFilesShowsItsUsage) {
    const ToolRun run = runRegImport(hiveArgument);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("usage: tidemark-regimport"), std::string::npos) << run.output;
}

// `ulimit -f` makes the hive's write fail with a message instead of ending the tool.
TEST_F(RegImportToolTest, AFileSizeLimitGivesAFileTooLargeMessage) {
    std::filesystem::create_directories(hivePath.parent_path());
    writeFile(hivePath, test::installedHive);
    writeFile(folder / "big.reg", "REGEDIT4\r\n\r\n"
                                  "[HKEY_LOCAL_MACHINE\\Software\\Veltrami\\Network]\r\n"
                                  "\"Block\"=\"" +
                                      std::string(20000, 'b') + "\"\r\n");
    // The limit of 4096 bytes lies between the installed hive's size and the size of the hive
    // merged with the 20000-byte block.
    const ToolRun run = runRegImport(hiveArgument + "'" + (folder / "big.reg").string() + "'",
                                     "ulimit -f 8;"); // 8 blocks of 512 bytes
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("File too large"), std::string::npos) << run.output;
    // The failed write must leave the old hive whole.
    EXPECT_EQ(readFile(hivePath), test::installedHive);
}

} // namespace
} // namespace tidemark
