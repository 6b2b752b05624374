#pragma once

#include "engine/results/ResultsModel.h"
#include "machine/FileLocations.h"
#include "mainwindow/MainPollHost.h"
#include "mainwindow/ResultsFileCommands.h"
#include "mainwindow/TidemarkControls.h"
#include "mainwindow/TidemarkMenus.h"
#include "platform/tables/Database.h"
#include "platform/tables/Session.h"
#include "platform/tables/Table.h"

#include <functional>
#include <memory>
#include <string>

#include <QMainWindow>
#include <QScopeGuard>
#include <QStringList>

namespace tidemark {

class EnginePicker;
class ExportWizard;
class MainPollWindow;
class MainWindowSettings;
class TextDropTargets;

// The main window: the engine picker (country filter and engine list from the script table SE3),
// the inputs of a poll, Go, Stop and "Update Scripts...", the progress bar, the results grid, the
// focused engine's notes, the status band, the File and Help menus and the grid's popup menu.
//
// Construction settles the folder settings and makes sure the script table is present (offering
// the first download); showing the window opens the table and fills the lists; closing it saves,
// closes the table and stores the last results folder. A poll runs inside Go's click.
class TTidemarkForm final : public QMainWindow,
                            private MainPollHost,
                            private TidemarkControls,
                            private TidemarkMenus {
    Q_OBJECT
public:
    static constexpr const char* HelpFile = "TD.HLP";
    static constexpr int HelpContext = 5;
    static constexpr int DesignWidth = 694;
    static constexpr int DesignHeight = 514;

    // The steps of the start-up that belong to the window: the folder settings (whose errors end
    // start-up), the text drop targets and the script table check. `currentDirectory` is the
    // process's working folder at start.
    explicit TTidemarkForm(const std::string& currentDirectory, QWidget* parent = nullptr);
    ~TTidemarkForm() override;

    // False when the script table check decided that the program must end.
    bool startUpAccepted() const { return startUpAccepted_; }

    // The default text of the status band.
    static QString defaultStatusText();

public slots:
    // Shows a topic of a help file in the help viewer.
    void openHelp(const QString& helpFile, int context);

signals:
    // "?", F1 and Help: a topic of a help file in the program folder, for the help viewer.
    void helpRequested(const QString& helpFile, int context);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void JvXPButton1Click();
    void JvXPButton2Click();
    void JvXPButton3Click();
    void JvXPButton4Click();
    void JvXPButton5Click();
    void JvXPButton6Click();
    void ComboBox1Change();
    void ListBox1Click();
    void LUCombo1Change();
    void LUCombo2Change();
    void AdvSpinEdit1Change();
    void DropSearchTermDrop(const QString& text);
    void DropURLDrop(const QString& text);

    void Open2Click();
    void Save2Click();
    void ClearResults2Click();
    void Export2Click();
    void Print2Click();
    void Preview2Click();
    void PageSetup2Click();
    void Exit2Click();
    void Help4Click();
    void Demos2Click();
    void Support2Click();
    void About2Click();
    void Delete2Click();
    void CopywithTags2Click();
    void CopywoTags2Click();
    // A press of the right mouse button on the grid, at a cell (row 0 on the header, -1 outside
    // every cell).
    void AdvStringGrid1RightClickCell(int row, int column);
    // A mouse button released over the grid: the right one opens the popup menu when there are
    // results.
    void AdvStringGrid1MouseUp(Qt::MouseButton button, const QPoint& globalPosition);
    // Asked before a header click sorts `column`.
    void AdvStringGrid1CanSort(int column, bool& allow);

    // A mouse button released over the engine list (any button).
    void ListBox1MouseUp();

private:
    // What decides which commands are enabled. Each is changed only where the window's rules say
    // so; updateMenuActionState derives every command's state from them.
    struct CommandFacts {
        // A poll runs: SetBusy.
        bool busy = false;
        // The Go rule as UpdateSelectedEngine last found it (true at design).
        bool goRuleHolds = true;
        // The grid held results when UpdateResultsMenus last looked (true at design).
        bool resultsShown = true;
        // UpdateResultsMenus ran during the current run (Stop): the results commands follow the
        // results again although the run goes on.
        bool resultsRefreshedWhileBusy = false;
        // The run is set up and may be stopped.
        bool stopOffered = false;
    };

    // MainPollHost
    PollMembers& pollMembers() override { return pollMembers_; }
    ResultsModel& results() override { return results_; }
    bool closing() const override { return closing_; }
    void scriptTableMoved() override;
    void UpdateResultsMenus() override;
    void SetBusy(bool busy) override;
    void setStopEnabled(bool enabled) override;

    void updateMenuActionState();
    // The application's hint handler: the status band shows `hint`'s long part, or the default
    // text when it is empty.
    void ShowStatusHint(const QString& hint);
    // Detaches the hint handler until the returned guard goes, so the status band keeps its text
    // while a window of ours is in front, whatever way that window ends.
    [[nodiscard]] auto detachHintHandler() {
        hintHandlerAttached_ = false;
        return qScopeGuard([this] { hintHandlerAttached_ = true; });
    }
    void RefreshEngineList();
    void UpdateSelectedEngine();
    bool goRuleHolds() const;
    void SetDropTargets(bool on);
    // Where the help files are looked for: the program folder, then the installed help folder.
    QStringList helpFolders() const;

    void connectControls();
    void connectMenus();
    void FormShow();
    void FormClose();
    void EnsureScriptTable();
    // The script update window, shown modally; with `autoRun` its run starts at once.
    void showScriptUpdate(bool autoRun);
    void TDSessionPassword(db::Session& session, bool& Continue);
    // Key preview: Enter runs Go; menu shortcuts win over the focused box.
    bool FormKeyPress(QObject* watched, QEvent* event);
    bool isOwnWidget(QObject* object) const;
    void runModal(const std::function<void()>& showWindow);
    // FormShow's table steps for a window whose show stopped before them: open the script table
    // and fill the country filter.
    void openScriptTable();

    // The window's non-visual components.
    db::Session TDSession;
    db::Database TDDatabase{TDSession};
    db::Table SE3Table{TDDatabase, "SE3Table"};
    db::Table TDTable{TDDatabase, "TDTable"};
    // The export wizard: it lives as long as the window and keeps the options of the last
    // finished export.
    std::unique_ptr<ExportWizard> SMEWizardDlg1;
    // The row under the last press of the right mouse button (0 header, -1 outside).
    int RightClickedRow = 0;

    FileLocations FileLocations_;
    ResultsModel results_;
    PollMembers pollMembers_;
    std::unique_ptr<EnginePicker> enginePicker_;
    std::unique_ptr<MainPollWindow> pollWindow_;
    std::unique_ptr<ResultsFileCommands> resultsFileCommands_;
    std::unique_ptr<MainWindowSettings> windowSettings_;
    bool startUpAccepted_ = true;
    bool hintHandlerAttached_ = false;
    TextDropTargets* dropTargets_ = nullptr;
    CommandFacts facts_;
    bool closing_ = false;
    bool shown_ = false;
};

} // namespace tidemark
