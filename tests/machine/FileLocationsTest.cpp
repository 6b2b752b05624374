#include "machine/FileLocations.h"

#include "platform/Exceptions.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/TestPaths.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stdlib.h>

using namespace tidemark;
using tidemark::test::messageOf;
using tidemark::test::TempDir;
using tidemark::test::writeFile;

namespace {

// Points the registry at `path` while it lives.
class HiveAt final {
public:
    explicit HiveAt(const std::string& path) { ::setenv("TIDEMARK_HKLM", path.c_str(), 1); }
    ~HiveAt() { ::unsetenv("TIDEMARK_HKLM"); }
    HiveAt(const HiveAt&) = delete;
    HiveAt& operator=(const HiveAt&) = delete;
};

struct PasswordCase {
    std::string name;
    // The hive's text, or nothing for a hive that is not there.
    std::optional<std::string> hive;
    std::string expected;
    bool raises;
};

const std::string header =
    "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Veltrami\\File Locations]\r\n";

// The password is read when a table asks for it; a hive that cannot give it must say so itself,
// not leave the table to report a wrong password.
TEST(ReadTablePassword, ReadsTheValueOrSaysWhyTheHiveCannotGiveIt) {
    const std::vector<PasswordCase> cases{
        {"stored", header + "\"TablePassword\"=\"secret\"\r\n", "secret", false},
        {"no value", header, "", false},
        {"damaged hive",
         std::string("REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Software\r\n\"A\"=dword:zz\r\n"),
         "Registry file", true},
        {"no key", std::string("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n"),
         "The table password cannot be read: the key \"Software\\Veltrami\\File Locations\" of",
         true},
        {"no hive", std::nullopt,
         "The table password cannot be read: the key \"Software\\Veltrami\\File Locations\" of",
         true},
    };
    for (const PasswordCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const auto path = folder / "hklm.reg";
        if (c.hive)
            writeFile(path, *c.hive);
        const HiveAt hive(path.string());
        if (!c.raises) {
            EXPECT_EQ(readTablePassword(), c.expected);
            continue;
        }
        EXPECT_THROW(readTablePassword(), ERegistryException);
        EXPECT_TRUE(messageOf([] { readTablePassword(); }).starts_with(c.expected))
            << messageOf([] { readTablePassword(); });
    }
}

} // namespace
