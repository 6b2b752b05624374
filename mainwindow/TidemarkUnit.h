#pragma once

#include "engine/results/ResultsModel.h"
#include "machine/FileLocations.h"
#include "mainwindow/MainPollHost.h"
#include "mainwindow/ResultsFileCommands.h"
#include "platform/tables/Database.h"
#include "platform/tables/Query.h"
#include "platform/tables/Session.h"
#include "platform/tables/Table.h"

#include <functional>
#include <memory>
#include <string>

#include <QMainWindow>
#include <QScopeGuard>
#include <QStringList>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tidemark {

class DepthSpinEdit;
class ExportWizard;
class GradientBand;
class HistoryComboBox;
class MainPollWindow;
class ResultsGrid;

// The main window: the engine picker (country filter and engine list from the script table SE3),
// the inputs of a poll, Go, Stop and "Update Scripts...", the progress bar, the results grid, the
// focused engine's notes, the status band, the File and Help menus and the grid's popup menu.
//
// Construction settles the folder settings and makes sure the script table is present (offering
// the first download); showing the window opens the table and fills the lists; closing it saves,
// closes the table and stores the last results folder. A poll runs inside Go's click.
class TTidemarkForm final : public QMainWindow, private MainPollHost {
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

    const FileLocations& fileLocations() const { return FileLocations_; }
    FileLocations& fileLocations() { return FileLocations_; }
    ResultsModel& results() override { return results_; }
    bool closing() const override { return closing_; }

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
    void scriptTableMoved() override { showNotes(); }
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

    void createControls();
    void createMenus();
    void setHints();
    void FormShow();
    void FormClose();
    // FORM.INI: the placement and the column widths when the window is made, the histories and
    // the widths when it is shown, everything when it closes.
    void readWindowSettingsAtCreate();
    void readWindowSettingsAtShow();
    void writeWindowSettings();
    void EnsureScriptTable();
    bool scriptTablePresent() const;
    void fillCountryFilter();
    void TDSessionPassword(db::Session& session, bool& Continue);
    // Key preview: Enter runs Go; menu shortcuts win over the focused box.
    bool FormKeyPress(QObject* watched, QEvent* event);
    // The engine list's mouse buttons: true when the list must not see the event.
    bool engineListMouseEvent(QEvent* event);
    bool isOwnWidget(QObject* object) const;
    void runModal(const std::function<void()>& showWindow);
    void showFocusedEngine();
    void showNotes();
    // FormShow's table steps for a window whose show stopped before them: open the script table
    // and fill the country filter.
    void openScriptTable();
    QAction* makeAction(QMenu* menu, const QString& caption, const QKeySequence& shortcut,
                        void (TTidemarkForm::*handler)(), const char* name);

    // Controls, with the names the window gives them.
    QLabel* Label1;
    QComboBox* ComboBox1;
    QLabel* HTMLabel1;
    QListWidget* ListBox1;
    QLabel* Label2;
    HistoryComboBox* LUCombo1;
    QLabel* Label15;
    DepthSpinEdit* AdvSpinEdit1;
    QLabel* Label3;
    HistoryComboBox* LUCombo2;
    QCheckBox* JvXPCheckbox1;
    QPushButton* JvXPButton1;
    QPushButton* JvXPButton2;
    QPushButton* JvXPButton3;
    QProgressBar* JvSpecialProgress1;
    ResultsGrid* AdvStringGrid1;
    QPlainTextEdit* DBMemo1;
    GradientBand* JvGradient2;
    QLabel* Label31;
    QPushButton* JvXPButton5;
    QPushButton* JvXPButton4;
    QPushButton* JvXPButton6;

    QMenu* File2;
    QAction* Open2;
    QAction* Save2;
    QAction* ClearResults2;
    QAction* Export2;
    QAction* Print2;
    QAction* Preview2;
    QAction* PageSetup2;
    QAction* Exit2;
    QMenu* Help3;
    QAction* Help4;
    QAction* Demos2;
    QAction* Support2;
    QAction* About2;
    QMenu* JvPopupMenu1;
    QAction* Delete2;
    QAction* CopywithTags2;
    QAction* CopywoTags2;

public:
    // The window's non-visual components.
    db::Session TDSession;
    db::Database TDDatabase{TDSession};
    db::Table SE3Table{TDDatabase, "SE3Table"};
    db::Query FennickQuery{TDDatabase, "FennickQuery"};
    db::Table TDTable{TDDatabase, "TDTable"};
    // The export wizard: it lives as long as the window and keeps the options of the last
    // finished export.
    std::unique_ptr<ExportWizard> SMEWizardDlg1;

    // The row under the last press of the right mouse button (0 header, -1 outside).
    int RightClickedRow = 0;

private:
    FileLocations FileLocations_;
    ResultsModel results_;
    PollMembers pollMembers_;
    std::unique_ptr<MainPollWindow> pollWindow_;
    std::unique_ptr<ResultsFileCommands> resultsFileCommands_;
    // The histories were read from FORM.INI, so writing them keeps what the user had.
    bool historiesLoaded_ = false;
    bool startUpAccepted_ = true;
    bool hintHandlerAttached_ = false;
    bool dropTargets_ = false;
    CommandFacts facts_;
    // The engine list's viewport, whose mouse buttons the window filters.
    const QWidget* engineListViewport_ = nullptr;
    bool closing_ = false;
    bool shown_ = false;
};

// The main window of the running program, or null.
extern TTidemarkForm* TidemarkForm;

} // namespace tidemark
