/*
 * Kills a writer's export process at random moments, twenty times per format, and checks that the
 * target survives each kill. One more normal write must then leave the target as the folder's only
 * entry.
 */
#include "tests/export/ExportTestSupport.h"
#include "tests/export/FileWriters.h"
#include "tests/support/KilledChild.h"
#include "tests/support/StaleEntries.h"
#include "tests/support/TestPaths.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tidemark::test {
namespace {

namespace fs = std::filesystem;
using namespace exporting;

constexpr int killsPerWriter = 20;

class KilledExport : public ::testing::TestWithParam<FileWriter> {};

// An export killed at random moments leaves its file in place, and nothing of ours after the next
// write into its folder.
TEST_P(KilledExport, LeavesNothingOfOursAfterTheNextWrite) {
    const std::unique_ptr<ExportWriter> writer = GetParam().make();
    ExportTable table = sampleTable();
    // Padding to 2000 rows with copies of the first row makes each write last long enough for a
    // kill to land in the middle of a file.
    table.rows.resize(2000, table.rows.front());
    const unsigned seed = std::random_device{}();
    // The seed is traced so that a failing run's kill moments can be replayed.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> moment(0, 30000); // microseconds into the writes
    TempDir folder;
    const fs::path target = folder / (std::string("Tidemark.") + GetParam().extension);
    // The target must exist before the first kill, because each kill is followed by a check that
    // it is still a regular file.
    writer->write(table, ExportOptions{}, target);
    for (int kill = 0; kill < killsPerWriter; ++kill) {
        const pid_t child = runInChild([&] {
            // The child writes without end, so it is always in the middle of an export when the
            // kill comes.
            for (;;)
                writer->write(table, ExportOptions{}, target);
        });
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ASSERT_TRUE(killWhen(child, [] { return true; })) << "kill " << kill;
        ASSERT_TRUE(fs::is_regular_file(target)) << "kill " << kill;
    }
    ageEntries(folder.path());
    writer->write(table, ExportOptions{}, target);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{target.filename().string()});
}

INSTANTIATE_TEST_SUITE_P(FileFormats, KilledExport, ::testing::ValuesIn(fileWriters()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tidemark::test
