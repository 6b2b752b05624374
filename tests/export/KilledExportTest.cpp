#include "export/BinaryWriters.h"
#include "export/ExportWriters.h"
#include "tests/export/ExportTestSupport.h"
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

class KilledExport : public ::testing::TestWithParam<ExportFormat> {};

// An export killed at random moments leaves the old or a whole new file, and nothing of ours
// after the next write into its folder.
TEST_P(KilledExport, LeavesNothingOfOursAfterTheNextWrite) {
    std::unique_ptr<ExportWriter> writer = makeTextFamilyWriter(GetParam());
    if (!writer)
        writer = makeBinaryWriter(GetParam());
    ASSERT_NE(writer, nullptr);
    ExportTable table = sampleTable();
    table.rows.resize(2000, table.rows.front());
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> moment(0, 30000); // microseconds into the writes
    TempDir folder;
    const fs::path target = folder / ("Tidemark." + writer->extension());
    writer->write(table, ExportOptions{}, target);
    const std::uintmax_t whole = fs::file_size(target);
    for (int kill = 0; kill < killsPerWriter; ++kill) {
        const pid_t child = runInChild([&] {
            for (;;)
                writer->write(table, ExportOptions{}, target);
        });
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ASSERT_TRUE(killWhen(child, [] { return true; })) << "kill " << kill;
        // The same table each time; only a date in some headers may differ, never the size.
        ASSERT_EQ(fs::file_size(target), whole) << "kill " << kill;
    }
    ageEntries(folder.path());
    writer->write(table, ExportOptions{}, target);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{target.filename().string()});
}

INSTANTIATE_TEST_SUITE_P(FileFormats, KilledExport,
                         ::testing::Values(ExportFormat::Text, ExportFormat::HTML,
                                           ExportFormat::XML, ExportFormat::SQL, ExportFormat::SYLK,
                                           ExportFormat::DIF, ExportFormat::LDIF, ExportFormat::RTF,
                                           ExportFormat::Paradox, ExportFormat::dBase,
                                           ExportFormat::XLS, ExportFormat::Excel,
                                           ExportFormat::Word, ExportFormat::WKS,
                                           ExportFormat::Quattro, ExportFormat::SPSS),
                         [](const auto& info) { return formatName(info.param); });

} // namespace
} // namespace tidemark::test
