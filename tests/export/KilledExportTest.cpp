#include "export/BinaryWriters.h"
#include "export/ExportWriters.h"
#include "tests/export/ExportTestSupport.h"
#include "tests/support/KilledChild.h"
#include "tests/support/StaleEntries.h"
#include "tests/support/TestPaths.h"

#include <chrono>
#include <filesystem>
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

// The writers that stage their file for a library, and one that writes from memory.
const std::vector<ExportFormat> stagedFormats = {ExportFormat::Paradox, ExportFormat::dBase,
                                                 ExportFormat::Excel,   ExportFormat::Word,
                                                 ExportFormat::SPSS,    ExportFormat::XLS};

// An export killed at random moments leaves nothing of ours after the next write into its
// folder, and that write works.
TEST(KilledExport, LeavesNothingOfOursAfterTheNextWrite) {
    ExportTable table = sampleTable();
    table.rows.resize(2000, table.rows.front());
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> moment(0, 30000); // microseconds into the loop
    for (const ExportFormat format : stagedFormats) {
        const auto writer = makeBinaryWriter(format);
        SCOPED_TRACE(formatName(format));
        TempDir folder;
        const fs::path target = folder / ("Tidemark." + writer->extension());
        for (int kill = 0; kill < killsPerWriter; ++kill) {
            const pid_t child = runInChild([&] {
                for (;;)
                    writer->write(table, ExportOptions{}, target);
            });
            std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
            ASSERT_TRUE(killWhen(child, [] { return true; })) << "kill " << kill;
        }
        ageEntries(folder.path());
        writer->write(table, ExportOptions{}, target);
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{target.filename().string()});
    }
}

} // namespace
} // namespace tidemark::test
