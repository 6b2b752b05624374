#pragma once

#include "tests/support/GuiTestSupport.h"
#include "tests/support/TableFixtures.h"
#include "tests/support/TestPaths.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QStringList>

// A program installation in a temporary folder for the main window's tests: the program folder,
// its Data folder and a machine hive (installed through TIDEMARK_HKLM) with the File Locations
// and Network keys, and optionally an FTP update server's settings.
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace tidemark {
class DepthSpinEdit;
class HistoryComboBox;
class ResultsGrid;
class ResultsModel;
class TTidemarkForm;
} // namespace tidemark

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
    // Puts back the current folder it started in: the update window moves the process into the
    // program folder as it closes, and that folder goes with the installation.
    ~Installation();
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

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
    // The same table of engines written into `folder`, as the scripts a server publishes.
    void writeEngines(const std::vector<Engine>& engines,
                      const std::filesystem::path& folder) const;

private:
    std::filesystem::path startFolder_ = std::filesystem::current_path();
    TempDir folder_;
    HiveOptions options_;
    std::unique_ptr<ScopedHive> hive_;
};

// A main window over the installation in place, shown and active, with the current folder as its
// start folder.
std::unique_ptr<TTidemarkForm> showMainWindow();

// The main window's controls and actions as a user finds them: by their object names. A missing
// one ends the test run with its name.
struct MainWindowControls {
    explicit MainWindowControls(QWidget& form);

    QComboBox* ComboBox1;
    QLabel* HTMLabel1;
    QListWidget* ListBox1;
    HistoryComboBox* LUCombo1;
    DepthSpinEdit* AdvSpinEdit1;
    HistoryComboBox* LUCombo2;
    QCheckBox* JvXPCheckbox1;
    QPushButton* JvXPButton1;
    QPushButton* JvXPButton2;
    QPushButton* JvXPButton3;
    QProgressBar* JvSpecialProgress1;
    ResultsGrid* AdvStringGrid1;
    QPlainTextEdit* DBMemo1;
    QLabel* Label31;
    QPushButton* JvXPButton5;
    QPushButton* JvXPButton4;
    QPushButton* JvXPButton6;
    QMenu* JvPopupMenu1;
    QAction* Open2;
    QAction* Save2;
    QAction* ClearResults2;
    QAction* Export2;
    QAction* Print2;
    QAction* Preview2;
    QAction* PageSetup2;
    QAction* Exit2;
    QAction* Help4;
    QAction* About2;
    QAction* Delete2;
};

// Runs the window's action `name` as a user does: only when it exists and is enabled. Returns
// whether it ran; the reason why not is logged. Use as QVERIFY(triggerAction(...)).
[[nodiscard]] bool triggerAction(QWidget& form, const char* name);

// The names of the list's selected entries, in list order.
QStringList selectedNames(const QListWidget* list);

// The rows the window's grid shows, as the grid's own model holds them.
tidemark::ResultsModel& shownResults(QWidget& form);

// The window's results folder, as the "Open Results..." dialog starts in it: that dialog is shown
// and cancelled (a cancelled Open refreshes the results commands, as every Open does). Empty when
// Open was not available.
std::string resultsFolder(QWidget& form);

// Whether a component of this process or another holds the table whose .DAT file is `datFile`:
// an open table keeps its file locked.
bool tableHeld(const std::filesystem::path& datFile);

// Adds rows to the window's results as a user can: the rows shown so far and the new ones are
// written to a results file by the program's own writer, and "Open Results..." reads it back from
// the results folder, which stays where it was. False when Open was not available.
[[nodiscard]] bool addResults(QWidget& form,
                              const std::function<void(tidemark::ResultsModel&)>& add);

// The three update archives SE3DAT.ZIP, SE3IDX.ZIP and SE3BLB.ZIP of the table files in
// `tableFolder`, written into `archiveFolder`.
void writeScriptArchives(const std::filesystem::path& tableFolder,
                         const std::filesystem::path& archiveFolder);

} // namespace tidemark::test
