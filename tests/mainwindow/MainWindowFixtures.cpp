/*
 * Helpers for main-window tests. They find the form's widgets and actions by object name, trigger
 * actions, and read the rows the results grid shows. addResults loads extra rows through the Open
 * action: it saves them to a scratch file, queues that file's name on FileDialog, and removes the
 * file afterwards. Installation creates a data folder and a registry hive text for the object's
 * lifetime, including FTP values when a port is given, and writes tables under the same password.
 * showMainWindow then builds the form on the current folder and waits for it to become active.
 */
#include "tests/mainwindow/MainWindowFixtures.h"

#include "dialogs/FileDialog.h"
#include "engine/results/ResultsFile.h"
#include "engine/results/ResultsModel.h"
#include "engine/script/ScriptTable.h"
#include "grid/ResultsGrid.h"
#include "mainwindow/DepthSpinEdit.h"
#include "mainwindow/FormSettings.h"
#include "mainwindow/HistoryComboBox.h"
#include "mainwindow/TidemarkUnit.h"
#include "tests/update/UpdateTestSupport.h"
#include "tools/demoengine/DemoSetup.h"

#include <filesystem>
#include <system_error>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tidemark::test {

namespace {

// Aborts the test program with qFatal when a child is missing, so a renamed widget stops the run
// at once instead of causing a null dereference later.
template <typename T> T* named(QWidget& form, const char* name) {
    T* found = form.findChild<T*>(QLatin1String(name));
    if (found == nullptr)
        qFatal("the main window has no %s", name);
    return found;
}

} // namespace

// Every control is looked up by its object name, and any one missing aborts through named.
MainWindowControls::MainWindowControls(QWidget& form)
    : ComboBox1(named<QComboBox>(form, "ComboBox1")), HTMLabel1(named<QLabel>(form, "HTMLabel1")),
      ListBox1(named<QListWidget>(form, "ListBox1")),
      LUCombo1(named<HistoryComboBox>(form, "LUCombo1")),
      AdvSpinEdit1(named<DepthSpinEdit>(form, "AdvSpinEdit1")),
      LUCombo2(named<HistoryComboBox>(form, "LUCombo2")),
      JvXPCheckbox1(named<QCheckBox>(form, "JvXPCheckbox1")),
      JvXPButton1(named<QPushButton>(form, "JvXPButton1")),
      JvXPButton2(named<QPushButton>(form, "JvXPButton2")),
      JvXPButton3(named<QPushButton>(form, "JvXPButton3")),
      JvSpecialProgress1(named<QProgressBar>(form, "JvSpecialProgress1")),
      AdvStringGrid1(named<ResultsGrid>(form, "AdvStringGrid1")),
      DBMemo1(named<QPlainTextEdit>(form, "DBMemo1")), Label31(named<QLabel>(form, "Label31")),
      JvXPButton5(named<QPushButton>(form, "JvXPButton5")),
      JvXPButton4(named<QPushButton>(form, "JvXPButton4")),
      JvXPButton6(named<QPushButton>(form, "JvXPButton6")),
      JvPopupMenu1(named<QMenu>(form, "JvPopupMenu1")), Open2(named<QAction>(form, "Open2")),
      Save2(named<QAction>(form, "Save2")), ClearResults2(named<QAction>(form, "ClearResults2")),
      Export2(named<QAction>(form, "Export2")), Print2(named<QAction>(form, "Print2")),
      Preview2(named<QAction>(form, "Preview2")), PageSetup2(named<QAction>(form, "PageSetup2")),
      Exit2(named<QAction>(form, "Exit2")), Help4(named<QAction>(form, "Help4")),
      About2(named<QAction>(form, "About2")), Delete2(named<QAction>(form, "Delete2")) {}

// Returns false with a warning instead of triggering, so callers can tell the action never ran
// when it is missing or disabled.
bool triggerAction(QWidget& form, const char* name) {
    auto* action = form.findChild<QAction*>(QLatin1String(name));
    if (action == nullptr) {
        qWarning("the main window has no action %s", name);
        return false;
    }
    if (!action->isEnabled()) {
        qWarning("the action %s is disabled", name);
        return false;
    }
    action->trigger();
    return true;
}

QStringList selectedNames(const QListWidget* list) {
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected())
            names << list->item(row)->text();
    return names;
}

// Returns the grid's own model, so changes made through it affect what the form shows.
ResultsModel& shownResults(QWidget& form) {
    return named<ResultsGrid>(form, "AdvStringGrid1")->results();
}

// Triggers Open with an empty next file name and returns the folder of the first dialog recorded.
// The result is empty when Open cannot run or no dialog was recorded.
std::string resultsFolder(QWidget& form) {
    FileDialog::setNextFileName(QString());
    if (!triggerAction(form, "Open2"))
        return {};
    return FileDialog::takeShown().value(0).folder.toStdString();
}

// Tries a non-blocking exclusive flock on a fresh descriptor; a refusal means some other open of
// the file holds a lock. Closing the descriptor drops any lock this call took. A file that cannot
// be opened counts as not held.
bool tableHeld(const std::filesystem::path& datFile) {
    const int fd = ::open(datFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// Starts from the shown rows, keeping row 0 and every row whose first cell is not empty. The kept
// rows replace the new model's rows only when at least one data row exists beyond row 0.
bool addResults(QWidget& form, const std::function<void(ResultsModel&)>& add) {
    const ResultsModel& shown = shownResults(form);
    ResultsModel rows;
    std::vector<ResultsModel::Row> kept;
    for (int row = 0; row < shown.rowCount(); ++row)
        if (row == 0 || !shown.cell(0, row).empty())
            kept.push_back(shown.row(row));
    if (kept.size() > 1)
        rows.replaceRows(kept);
    add(rows);
    // Opened from the results folder itself, the file leaves that folder where it was. A folder
    // that is missing below an existing one is made for the while; one that cannot hold the file
    // gives way to a folder of the fixture's own, and the results folder moves there.
    const std::filesystem::path folder = resultsFolder(form);
    std::error_code error;
    // create_directory makes only the last level and reports true only if it made it, so only a
    // folder made here is removed at the end.
    const bool made = !folder.empty() && std::filesystem::create_directory(folder, error);
    // The fallback folder is made every time but used only when the results folder is missing or
    // not writable.
    const TempDir fallback;
    const bool usable = !folder.empty() && std::filesystem::is_directory(folder, error) &&
                        ::access(folder.c_str(), W_OK) == 0;
    const std::filesystem::path file =
        (usable ? folder : fallback.path()) / "tidemark-fixture-rows.td";
    // The current column widths go into the file, so opening it keeps the grid's widths.
    ResultsFile::save(file.string(), rows,
                      columnWidthsOf(named<ResultsGrid>(form, "AdvStringGrid1")));
    FileDialog::setNextFileName(QString::fromStdString(file.string()));
    const bool opened = triggerAction(form, "Open2");
    FileDialog::takeShown(); // the fixture's own dialog is none of the test's
    // The scratch file is removed whether or not Open succeeded.
    std::filesystem::remove(file, error);
    if (made)
        std::filesystem::remove(folder, error);
    return opened;
}

// Creates the data folder, fills the demo hive with both folders ending in '/' and the chosen
// password, timeout and retry count, and writes it to hivePath. The ScopedHive then keeps the
// registry pointed at that file for as long as this object lives.
Installation::Installation(HiveOptions options) : options_(std::move(options)) {
    std::filesystem::create_directories(data());
    demo::DemoHiveValues values;
    values.dataFolder = data().string() + "/";
    values.exeFolder = root().string() + "/";
    values.tablePassword = options_.tablePassword;
    values.readTimeoutMs = options_.readTimeoutMs;
    values.retryTimes = options_.retryTimes;
    std::string text = demo::demoHiveText(values);
    if (options_.ftpPort != 0) {
        const std::string ftp = "\"FTPTDUserName\"=\"update\"\n\"FTPTDPassword\"=\"secret\"\n"
                                "\"FTPHost\"=\"127.0.0.1\"\n\"FTPPort\"=\"" +
                                std::to_string(options_.ftpPort) +
                                "\"\n\"FTPRecvBuff\"=\"8192\"\n\"FTPSendBuff\"=\"8192\"\n"
                                "\"FTPTrsfrType\"=\"1\"\n\"FTPReadTimeout\"=\"3000\"\n"
                                "\"FTPHostPath\"=\"scripts\"\n\"FTPLastSE3\"=\"\"\n";
        const std::string header = "[Software\\Veltrami\\Network]\n";
        // The FTP values go in as the first entries right after the Network section's header line.
        text.insert(text.find(header) + header.size(), ftp);
    }
    writeFile(hivePath(), text);
    hive_ = std::make_unique<ScopedHive>(hivePath().string());
}

// Returns to startFolder_, with errors ignored, so a later test does not run in this
// installation's folders.
Installation::~Installation() {
    std::error_code ignored;
    std::filesystem::current_path(startFolder_, ignored);
}

void Installation::buildDemoTable(const std::string& baseUrl) const {
    demo::buildDemoScriptTable(binaryDir() / "tools/tidemark-tablebuilder",
                               sourceDir() / "tools/demo/se3-demo.json", baseUrl, data(),
                               options_.tablePassword);
}

void Installation::writeEngines(const std::vector<Engine>& engines) const {
    writeEngines(engines, data());
}

// Each engine becomes one record of four named fields, written with the hive's table password so
// the program can open the table.
void Installation::writeEngines(const std::vector<Engine>& engines,
                                const std::filesystem::path& folder) const {
    std::vector<TestRecord> records;
    for (const Engine& engine : engines)
        records.push_back({{"Name", engine.name},
                           {"Country", engine.country},
                           {"HomePage", engine.homePage},
                           {"Notes", engine.notes}});
    writeTable(folder, script_table::definition(), records, options_.tablePassword);
}

// SE3.DAT, SE3.IDX and SE3.BLB are each zipped alone into SE3DAT.ZIP, SE3IDX.ZIP and SE3BLB.ZIP.
void writeScriptArchives(const std::filesystem::path& tableFolder,
                         const std::filesystem::path& archiveFolder) {
    std::filesystem::create_directories(archiveFolder);
    for (const char* extension : {"DAT", "IDX", "BLB"}) {
        const std::string member = std::string("SE3.") + extension;
        writeZip(archiveFolder / (std::string("SE3") + extension + ".ZIP"), member,
                 readFile(tableFolder / member));
    }
}

// The form is built on the current folder. A window that does not become active only logs a
// warning, and the form is still returned.
std::unique_ptr<TTidemarkForm> showMainWindow() {
    auto form = std::make_unique<TTidemarkForm>(QDir::currentPath().toStdString());
    form->show();
    QApplication::setActiveWindow(form.get());
    if (!QTest::qWaitForWindowActive(form.get()))
        qWarning("the main window did not become active");
    return form;
}

} // namespace tidemark::test
