/*
 * Tests Registry, which opens a key in a REGEDIT4 hive file and reads or writes text values there.
 * Each test starts from a fresh copy of the installed hive in its own temporary folder. Reads
 * match key and value names in any case, a missing key or hive reads every value as empty and
 * refuses writes, and each write lands in the file so that a new Registry sees it. Further tests
 * cover which value types read as text, damaged files, keys removed after opening, permissions,
 * symbolic links, a hive the user cannot replace, and where the machine hive path comes from.
 */
#include "platform/registry/Registry.h"

#include "platform/Exceptions.h"
#include "platform/registry/Regedit4Format.h"
#include "tests/platform/registry/HiveTestSupport.h"
#include "tests/support/TestPaths.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tidemark {
namespace {

using test::readFile;
using test::writeFile;

constexpr const char* networkKey = "Software\\Veltrami\\Network";

class RegistryTest : public testing::Test {
protected:
    // Each test gets its own copy of the installed hive, so a write in one test never reaches
    // another.
    void SetUp() override { writeFile(hivePath, test::installedHive); }

    // Ignores whether the key opened and returns the message of the exception WriteString throws,
    // or "no error" when it throws none.
    std::string errorOfWrite(const std::string& key, const std::string& name) {
        Registry registry(hivePath);
        registry.OpenKey(key);
        try {
            registry.WriteString(name, "value");
        } catch (const ERegistryException& error) {
            return error.message();
        }
        return "no error";
    }

    test::TempDir folder;
    std::filesystem::path hivePath = folder / "hklm.reg";
};

// A value absent from the key reads as an empty string and does not exist.
TEST_F(RegistryTest, ReadsTextValuesWithoutRegardToCase) {
    Registry registry(hivePath);
    ASSERT_TRUE(registry.OpenKey("SOFTWARE\\veltrami\\network"));
    EXPECT_EQ(registry.ReadString("HTTPReadTimeout"), "30000");
    EXPECT_EQ(registry.ReadString("ProxyUserName"), "proxy user");
    EXPECT_EQ(registry.ReadString("PROXYUSERNAME"), "proxy user");
    EXPECT_TRUE(registry.ValueExists("ftplastse3"));
    EXPECT_EQ(registry.ReadString("HTTPPort"), "");
    EXPECT_FALSE(registry.ValueExists("HTTPPort"));
}

// After OpenKey returns false, reads give empty text, a write must throw this exact message, and
// the file must stay byte for byte unchanged.
TEST_F(RegistryTest, MissingKeyReadsEveryValueAsEmptyAndRefusesWrites) {
    Registry registry(hivePath);
    EXPECT_FALSE(registry.OpenKey("Software\\Veltrami\\MsgShow"));
    EXPECT_EQ(registry.ReadString("HTTPReadTimeout"), "");
    EXPECT_FALSE(registry.ValueExists("HTTPReadTimeout"));
    EXPECT_EQ(errorOfWrite("Software\\Veltrami\\MsgShow", "Show"), "Failed to set data for 'Show'");
    EXPECT_EQ(readFile(hivePath), test::installedHive);
}

// With no file present, a write must fail rather than create the hive.
TEST_F(RegistryTest, MissingHiveReadsEmptyAndRefusesWrites) {
    std::filesystem::remove(hivePath);
    Registry registry(hivePath);
    EXPECT_FALSE(registry.OpenKey(networkKey));
    EXPECT_EQ(registry.ReadString("HTTPReadTimeout"), "");
    EXPECT_EQ(errorOfWrite(networkKey, "FTPLastSE3"), "Failed to set data for 'FTPLastSE3'");
    EXPECT_FALSE(std::filesystem::exists(hivePath));
}

// Writing ftplastse3 overwrites the stored value in place: it stays third of four and keeps its
// stored spelling FTPLastSE3. The new value, with quotes and a trailing backslash, is appended
// fourth.
TEST_F(RegistryTest, WritesAreStoredAndKeepEverythingElse) {
    Registry writer(hivePath);
    ASSERT_TRUE(writer.OpenKey(networkKey));
    writer.WriteString("ftplastse3", "-rw-r--r-- 1 ftp ftp 1234 Jan 01 2026 SE3DAT.ZIP");
    writer.WriteString("New \"Value\"", "C:\\path\\");
    EXPECT_EQ(writer.ReadString("FTPLastSE3"), "-rw-r--r-- 1 ftp ftp 1234 Jan 01 2026 SE3DAT.ZIP");

    const RegistryHive stored = parseRegedit4(readFile(hivePath), "hive");
    const RegistryKey* key = stored.findKey(networkKey);
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(key->values().size(), 4u);
    EXPECT_EQ(key->values()[2].name, "FTPLastSE3") << "an overwritten value keeps its spelling";
    EXPECT_EQ(key->values()[3], RegistryValue::textValue("New \"Value\"", "C:\\path\\"));
    ASSERT_NE(stored.findKey("Software\\Veltrami\\File Locations"), nullptr);

    // A second Registry reading the file shows that the write reached disk.
    Registry reader(hivePath);
    ASSERT_TRUE(reader.OpenKey(networkKey));
    EXPECT_EQ(reader.ReadString("New \"value\""), "C:\\path\\");
    EXPECT_EQ(reader.ReadString("HTTPReadTimeout"), "30000");
}

// A path that is only a parent of a stored section opens, even with a leading and a trailing
// backslash, and takes values. A prefix that stops inside a path part does not open, and neither
// does the empty path.
TEST_F(RegistryTest, ParentOfAStoredKeyOpensAndTakesValues) {
    Registry registry(hivePath);
    ASSERT_TRUE(registry.OpenKey("\\Software\\Veltrami\\"));
    registry.WriteString("Shown", "false");
    Registry reader(hivePath);
    ASSERT_TRUE(reader.OpenKey("Software\\Veltrami"));
    EXPECT_EQ(reader.ReadString("shown"), "false");
    EXPECT_FALSE(reader.OpenKey("Software\\Veltram"));
    EXPECT_FALSE(reader.OpenKey(""));
}

// Text with an inner NUL reads back cut at that NUL, from the same Registry and from a fresh one.
TEST_F(RegistryTest, TextEndsAtItsFirstNul) {
    Registry registry(hivePath);
    ASSERT_TRUE(registry.OpenKey(networkKey));
    registry.WriteString("Marker", std::string("before\0after", 12));
    EXPECT_EQ(registry.ReadString("Marker"), "before");
    Registry reader(hivePath);
    ASSERT_TRUE(reader.OpenKey(networkKey));
    EXPECT_EQ(reader.ReadString("Marker"), "before");
}

// Expandable and plain text read as text, cut at the first NUL or at the end of the data. A value
// with no bytes reads as empty even when its type is binary, while dword, non-empty binary and
// multi-string values throw.
TEST_F(RegistryTest, ReadsTextTypesAndRefusesOthers) {
    writeFile(hivePath, "REGEDIT4\n[Software\\Veltrami\\Network]\n"
                        "\"Expand\"=hex(2):25,54,4d,50,25,5c,78,00\n"
                        "\"Nul\"=hex(1):61,62,00,63,00\n"
                        "\"Unterminated\"=hex(1):61,62\n"
                        "\"EmptyText\"=hex(1):\n"
                        "\"EmptyBinary\"=hex:\n"
                        "\"Dword\"=dword:0000000a\n"
                        "\"Binary\"=hex:33,30\n"
                        "\"Multi\"=hex(7):61,00,00\n");
    Registry registry(hivePath);
    ASSERT_TRUE(registry.OpenKey(networkKey));
    EXPECT_EQ(registry.ReadString("Expand"), "%TMP%\\x");
    EXPECT_EQ(registry.ReadString("Nul"), "ab");
    EXPECT_EQ(registry.ReadString("Unterminated"), "ab");
    EXPECT_EQ(registry.ReadString("EmptyText"), "");
    EXPECT_EQ(registry.ReadString("EmptyBinary"), "") << "a value without data reads as empty";
    for (const char* name : {"Dword", "Binary", "Multi"}) {
        try {
            registry.ReadString(name);
            ADD_FAILURE() << name;
        } catch (const ERegistryException& error) {
            EXPECT_EQ(error.message(), "Invalid data type for '" + std::string(name) + "'");
        }
    }
}

// The write replaces a dword with text and keeps the stored spelling Port rather than PORT. The
// file is rewritten in the writer's form, with blank lines around the key.
TEST_F(RegistryTest, WriteReplacesAValueOfAnotherTypeByText) {
    writeFile(hivePath, "REGEDIT4\n[K]\n\"Port\"=dword:00000050\n");
    Registry registry(hivePath);
    ASSERT_TRUE(registry.OpenKey("K"));
    registry.WriteString("PORT", "80");
    EXPECT_EQ(registry.ReadString("Port"), "80");
    EXPECT_EQ(readFile(hivePath), "REGEDIT4\n\n[K]\n\"Port\"=\"80\"\n\n");
}

TEST_F(RegistryTest, DamagedHiveNamesFileAndLine) {
    writeFile(hivePath, "REGEDIT4\n[K]\n\"a\"=\"b\"\n\"c\"=dword:xyz\n");
    Registry registry(hivePath);
    try {
        registry.OpenKey("K");
        FAIL() << "a damaged hive opened";
    } catch (const ERegistryException& error) {
        EXPECT_NE(error.message().find("\"" + hivePath.string() + "\", line 4: "),
                  std::string::npos)
            << error.message();
    }
}

// The hive is replaced after OpenKey, so the write must find that the key is gone, throw, and
// leave the replacement file untouched.
TEST_F(RegistryTest, KeyRemovedSinceTheOpenRefusesWrites) {
    Registry registry(hivePath);
    ASSERT_TRUE(registry.OpenKey(networkKey));
    writeFile(hivePath, "REGEDIT4\n[Software\\Other]\n");
    EXPECT_THROW(registry.WriteString("FTPLastSE3", "x"), ERegistryException);
    EXPECT_EQ(readFile(hivePath), "REGEDIT4\n[Software\\Other]\n");
}

// Mode 0640 must survive the rewrite. The only other entry allowed in the folder is a .lock file,
// so no temporary file may be left behind.
TEST_F(RegistryTest, WriteKeepsTheHivesPermissionsAndLeavesNoTemporaryFile) {
    ASSERT_EQ(::chmod(hivePath.c_str(), 0640), 0);
    Registry registry(hivePath);
    ASSERT_TRUE(registry.OpenKey(networkKey));
    registry.WriteString("FTPLastSE3", "new");
    EXPECT_EQ(std::filesystem::status(hivePath).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_TRUE(entry.path() == hivePath || entry.path().extension() == ".lock")
            << entry.path();
}

// Writing through a symlink must update the target and leave the link a link, not a regular file.
TEST_F(RegistryTest, WritesThroughALinkToTheHive) {
    const std::filesystem::path link = folder / "link.reg";
    std::filesystem::create_symlink(hivePath, link);
    Registry registry(link);
    ASSERT_TRUE(registry.OpenKey(networkKey));
    registry.WriteString("FTPLastSE3", "through the link");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_NE(readFile(hivePath).find("through the link"), std::string::npos);
}

// The user may read the hive but not replace it: keys do not open with full access.
TEST_F(RegistryTest, HiveThatCannotBeWrittenReadsEmptyAndRefusesWrites) {
    // Root bypasses the permission bits, so as root the child drops to an unprivileged group and
    // user and the files are opened only for reading by others.
    const bool asRoot = ::geteuid() == 0;
    std::filesystem::permissions(folder.path(), asRoot ? std::filesystem::perms(0755)
                                                       : std::filesystem::perms(0555));
    std::filesystem::permissions(hivePath, std::filesystem::perms(asRoot ? 0644 : 0444));
    // Runs in a child process so that dropping privileges does not affect the test process; the
    // child returns an empty string on success, or otherwise what went wrong.
    const std::string outcome = test::runInChildProcess([&]() -> std::string {
        if (asRoot && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            return "cannot drop privileges";
        Registry registry(hivePath);
        if (registry.OpenKey(networkKey))
            return "the key opened";
        if (!registry.ReadString("HTTPReadTimeout").empty())
            return "a value was read";
        try {
            registry.WriteString("FTPLastSE3", "x");
        } catch (const ERegistryException& error) {
            return error.message() == "Failed to set data for 'FTPLastSE3'" ? "" : error.message();
        }
        return "the write succeeded";
    });
    // Makes the folder writable again so the temporary folder can be removed.
    std::filesystem::permissions(folder.path(), std::filesystem::perms(0700));
    EXPECT_EQ(outcome, "");
    EXPECT_EQ(readFile(hivePath), test::installedHive);
}

// A set, non-empty TIDEMARK_HKLM gives the machine hive path and the default Registry's path; an
// empty or unset variable falls back to /etc/tidemark/hklm.reg. The test runs in a child process
// so these environment changes do not reach other tests.
TEST(MachineHivePath, ComesFromTheEnvironmentElseEtc) {
    const std::string outcome = test::runInChildProcess([]() -> std::string {
        ::setenv("TIDEMARK_HKLM", "/tmp/some/hive.reg", 1);
        if (machineHivePath() != "/tmp/some/hive.reg")
            return "ignored TIDEMARK_HKLM";
        if (Registry().hivePath() != "/tmp/some/hive.reg")
            return "accessor ignored TIDEMARK_HKLM";
        ::setenv("TIDEMARK_HKLM", "", 1);
        if (machineHivePath() != "/etc/tidemark/hklm.reg")
            return "empty TIDEMARK_HKLM: " + machineHivePath().string();
        ::unsetenv("TIDEMARK_HKLM");
        if (machineHivePath() != "/etc/tidemark/hklm.reg")
            return "no TIDEMARK_HKLM: " + machineHivePath().string();
        return "";
    });
    EXPECT_EQ(outcome, "");
}

} // namespace
} // namespace tidemark
