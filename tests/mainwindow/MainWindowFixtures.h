#pragma once

#include "tests/support/GuiTestSupport.h"
#include "tests/support/TableFixtures.h"
#include "tests/support/TestPaths.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A program installation in a temporary folder for the main window's tests: the program folder,
// its Data folder and a machine hive (installed through TIDEMARK_HKLM) with the File Locations
// and Network keys, and optionally an FTP update server's settings.
namespace tidemark {
class TTidemarkForm;
}

namespace tidemark::test {

struct HiveOptions {
    std::string tablePassword = "window test password";
    int readTimeoutMs = 3000;
    int retryTimes = 0;
    int ftpPort = 0; // 0: no FTP values
};

class Installation final {
public:
    explicit Installation(HiveOptions options = {});

    std::filesystem::path root() const { return folder_.path(); }
    std::filesystem::path data() const { return folder_ / "Data"; }
    const HiveOptions& options() const { return options_; }
    std::filesystem::path hivePath() const { return folder_ / "hklm.reg"; }

    // Builds SE3 from the demo scripts for the demo engine at `baseUrl`, with the real table
    // builder, enciphered with the hive's table password.
    void buildDemoTable(const std::string& baseUrl) const;
    // Writes a small SE3 of engines: name, country, home page; enciphered with the password.
    struct Engine {
        std::string name;
        std::string country;
        std::string homePage;
        std::string notes;
    };
    void writeEngines(const std::vector<Engine>& engines) const;

private:
    TempDir folder_;
    HiveOptions options_;
    std::unique_ptr<ScopedHive> hive_;
};

// A main window over the installation in place, shown and active, with the current folder as its
// start folder.
std::unique_ptr<TTidemarkForm> showMainWindow();

// The three update archives SE3DAT.ZIP, SE3IDX.ZIP and SE3BLB.ZIP of the table files in
// `tableFolder`, written into `archiveFolder`.
void writeScriptArchives(const std::filesystem::path& tableFolder,
                         const std::filesystem::path& archiveFolder);

} // namespace tidemark::test
