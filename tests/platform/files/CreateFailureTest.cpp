#include "platform/Exceptions.h"
#include "platform/files/AtomicFile.h"
#include "tests/support/TestPaths.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace tidemark;

namespace {

std::string messageOfWrite(const std::filesystem::path& file) {
    try {
        writeFileAtomically(file, "content");
    } catch (const Exception& error) {
        return error.message();
    }
    return "written";
}

} // namespace

// A file that cannot be made says where and why in words that fit the place: a folder that exists
// but takes no new files is not reported as missing.
TEST(CreateFailure, NamesTheFileAndTheRealReason) {
    test::TempDir dir;
    test::writeFile(dir / "plain", "a file, not a folder");
    struct Case {
        std::filesystem::path file;
        std::string reason;
    };
    const std::vector<Case> cases{
        {"/proc/Tidemark.html", "the folder '/proc' cannot hold new files"},
        {dir / "missing/Tidemark.html",
         "the folder '" + (dir / "missing").string() + "' does not exist"},
        {dir / "missing/deeper/Tidemark.html",
         "the folder '" + (dir / "missing/deeper").string() + "' does not exist"},
        {dir / "plain/Tidemark.html", "Not a directory"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(messageOfWrite(c.file),
                  "Cannot write file '" + c.file.string() + "': " + c.reason);
}
