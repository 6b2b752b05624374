/*
 * Kills a table install partway through and checks that the folder then opens as either the old or
 * the new table, never as a mix. Each attempt starts from the three files of a one-engine table
 * plus archives of a two-engine table. openedNames opens the folder as a start-up would and
 * returns the engine names, or the open's error as the single entry. The parameterized test lets
 * strace kill a separate child program at the n-th system call of one kind, raising n until the
 * install finishes unharmed. The random test kills an in-process child at random moments within
 * the time an uninterrupted install took.
 */
#include "platform/Exceptions.h"
#include "platform/files/FileSetInstall.h"
#include "platform/tables/Database.h"
#include "platform/tables/Session.h"
#include "platform/tables/Table.h"
#include "tests/support/KilledChild.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/TableFixtures.h"
#include "tests/support/TestPaths.h"
#include "tests/update/UpdateTestSupport.h"
#include "update/TableArchiveExtractor.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace tidemark::update {
namespace {

namespace fs = std::filesystem;

// A table with a text Name and a memo Notes field, indexed as SEName on Name, the index
// openedNames walks the records by.
db::TableDef scriptsTable() {
    return {"SE3",
            {{"Name", db::FieldKind::Text}, {"Notes", db::FieldKind::Memo}},
            {{"SEName", "Name"}}};
}

// The two lists differ in both names and count, so the names read back tell which table the folder
// holds.
const std::vector<std::string> oldNames{"Old engine"};
const std::vector<std::string> newNames{"New engine 1", "New engine 2"};

// Builds a table with one record per name in a temporary folder and returns its files' bytes by
// name, so every attempt can start from identical bytes.
std::map<std::string, std::string> tableFilesNamed(const std::vector<std::string>& names) {
    return test::tableFilesMadeBy([&](const fs::path& folder) {
        std::vector<test::TestRecord> records;
        for (const std::string& name : names)
            records.push_back({{"Name", name}, {"Notes", "notes of " + name}});
        test::writeTable(folder, scriptsTable(), records);
    });
}

// The engine names of the table as a start-up would open it, or the open's error message.
std::vector<std::string> openedNames(const fs::path& folder) {
    db::Session session;
    db::Database database(session);
    database.setDirectory(folder);
    db::Table table(database, "SE3Table");
    table.setTableName("SE3");
    table.setIndexName("SEName");
    std::vector<std::string> names;
    try {
        table.open();
        for (table.first(); !table.eof(); table.next())
            names.push_back(table.fieldByName("Name").asString());
    } catch (const EDatabaseError& error) {
        // A failed open yields its message as the only name; that matches neither list, so the
        // assertion fails and prints the message.
        names = {error.what()};
    }
    return names;
}

struct KillPoint {
    const char* calls; // the system calls strace counts and kills at
};

// Lets gtest print the parameter as its list of calls in test names and failure messages.
void PrintTo(const KillPoint& point, std::ostream* out) {
    *out << point.calls;
}

// Every system call that changes the folder, one by one: strace kills the install at the n-th call
// of the set, n counting up until the install gets through without meeting it.
const KillPoint killPoints[] = {
    {"rename,renameat,renameat2"},
    {"fsync,fdatasync"},
    {"unlink,unlinkat,rmdir"},
    {"mkdir,mkdirat"},
};

class TableInstallKillTest : public ::testing::TestWithParam<KillPoint> {};

TEST_P(TableInstallKillTest, TheNextOpenFindsTheOldOrTheNewTableWhole) {
    const auto oldFiles = tableFilesNamed(oldNames);
    const auto newFiles = tableFilesNamed(newNames);
    const std::string calls = GetParam().calls;
    int killsBeforeNewSet = 0;
    int killsAfterNewSet = 0;
    // nth counts the matching calls from the first; every pass uses a fresh folder with the old
    // files and the new archives.
    for (int nth = 1;; ++nth) {
        // Bounds the search: if the install still meets the n-th call by the 29th attempt, the
        // test stops.
        ASSERT_LT(nth, 30) << "the install never got through";
        test::TempDir folder;
        for (const auto& [name, bytes] : oldFiles)
            test::writeFile(folder / name, bytes);
        test::writeTableArchives(folder.path(), newFiles);

        // The leak check of a sanitizer build cannot work under ptrace.
        const auto outcome = test::runShellCommand(
            "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" strace -f -qq -o /dev/null -e trace=" +
            calls + " -e inject=" + calls + ":signal=SIGKILL:when=" + std::to_string(nth) + " " +
            test::shellQuoted(TIDEMARK_EXTRACT_CHILD) + " " + test::shellQuoted(folder.path()) +
            " 2>&1; echo \"exit $?\"");
        // 137 is 128 plus SIGKILL's 9, the status a shell reports for a process killed by that
        // signal.
        const bool killed = outcome.output.ends_with("exit 137\n");
        ASSERT_TRUE(killed || outcome.output.ends_with("exit 0\n")) << outcome.output;

        const std::vector<std::string> names = openedNames(folder.path());
        ASSERT_TRUE(names == oldNames || names == newNames)
            << "killed at " << calls << " #" << nth << ": " << ::testing::PrintToString(names);
        // Whatever the kill left, after the open no install journal may remain in the folder.
        EXPECT_FALSE(fs::exists(folder / installJournalName)) << "the open completed the install";
        // An attempt that ran to its end without meeting the n-th call must have installed the new
        // table, and it ends the search.
        if (!killed) {
            EXPECT_EQ(names, newNames);
            break;
        }
        // Counts each kill under the table it left: the old one means it came before the switch,
        // the new one after it.
        ++(names == oldNames ? killsBeforeNewSet : killsAfterNewSet);
    }
    EXPECT_GT(killsBeforeNewSet + killsAfterNewSet, 0) << "strace never met " << calls;
    // Only for the rename set must some kill land after the new set was chosen; the other sets
    // need only be met at all.
    if (calls.starts_with("rename")) {
        EXPECT_GT(killsAfterNewSet, 0) << "no kill came after the new set was decided for";
    }
}

// Names each instance by the first call of its set, such as rename or fsync.
INSTANTIATE_TEST_SUITE_P(EachStep, TableInstallKillTest, ::testing::ValuesIn(killPoints),
                         [](const auto& info) {
                             std::string name = info.param.calls;
                             return name.substr(0, name.find(','));
                         });

// The same at random moments of a whole update's extraction, from opening the archives to the
// last file moved.
TEST(TableInstallRandomKillTest, AKillAtAnyMomentLeavesTheOldOrTheNewTableWhole) {
    const auto oldFiles = tableFilesNamed(oldNames);
    const auto newFiles = tableFilesNamed(newNames);
    // Installs all three archives over the folder's table files inside the test process, for
    // running in a child.
    const auto install = [](const fs::path& folder) {
        extractTogether({{(folder / "SE3DAT.ZIP").string(), "SE3.DAT"},
                         {(folder / "SE3IDX.ZIP").string(), "SE3.IDX"},
                         {(folder / "SE3BLB.ZIP").string(), "SE3.BLB"}},
                        folder.string());
    };
    const auto prepare = [&](const fs::path& folder) {
        for (const auto& [name, bytes] : oldFiles)
            test::writeFile(folder / name, bytes);
        test::writeTableArchives(folder, newFiles);
    };
    // An uninterrupted install in a child is timed first, to bound the random kill moments.
    std::chrono::microseconds whole{0};
    {
        test::TempDir folder;
        prepare(folder.path());
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = test::runInChild([&] { install(folder.path()); });
        int status = 0;
        ::waitpid(child, &status, 0);
        whole = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
        // The timing run must end on its own with status 0, or its duration would not describe a
        // full install.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::mt19937 random(std::random_device{}());
    // Moments range from zero to the whole install's duration in microseconds, both ends included.
    std::uniform_int_distribution<long> moment(0, whole.count());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // At most 24 kills, and none begun once 20 seconds have passed.
    for (int kill = 0; kill < 24 && std::chrono::steady_clock::now() < deadline; ++kill) {
        test::TempDir folder;
        prepare(folder.path());
        const long at = moment(random);
        const pid_t child = test::runInChild([&] { install(folder.path()); });
        std::this_thread::sleep_for(std::chrono::microseconds(at));
        test::killWhen(child, [] { return true; });
        // The folder is read after the kill, as the next start-up would find it.
        const std::vector<std::string> names = openedNames(folder.path());
        ASSERT_TRUE(names == oldNames || names == newNames)
            << "killed after " << at << " us: " << ::testing::PrintToString(names);
    }
}

} // namespace
} // namespace tidemark::update
