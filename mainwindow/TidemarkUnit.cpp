#include "mainwindow/TidemarkUnit.h"

#include "dialogs/AboutUnit.h"
#include "dialogs/ExceptionDisplay.h"
#include "dialogs/HelpViewer.h"
#include "dialogs/LinkOpener.h"
#include "dialogs/MakerSites.h"
#include "engine/poll/HttpPollNetwork.h"
#include "engine/poll/PollRun.h"
#include "engine/results/ResultsSort.h"
#include "engine/script/ExportStagingTable.h"
#include "engine/script/ScriptTable.h"
#include "engine/text/ShortDate.h"
#include "exportwizard/ExportWizard.h"
#include "grid/ResultsGrid.h"
#include "grid/printing/GridPreviewWindow.h"
#include "grid/printing/GridPrinting.h"
#include "grid/printing/PrintSettingsDialog.h"
#include "machine/DialUp.h"
#include "machine/UserDocumentsFolder.h"
#include "mainwindow/DepthSpinEdit.h"
#include "mainwindow/EnginePicker.h"
#include "mainwindow/HistoryComboBox.h"
#include "mainwindow/MainPollWindow.h"
#include "mainwindow/MainWindowSettings.h"
#include "mainwindow/ScriptTableCheck.h"
#include "mainwindow/TextDropTargets.h"
#include "platform/Exceptions.h"
#include "platform/net/IdleHook.h"
#include "update/RemoteUpdateUnit.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStatusTipEvent>

namespace tidemark {

namespace {

// Shown when the window cannot open the script table because its files are not there.
const std::string missingScriptTableMessage =
    "The search engine scripts are missing. Click \"Update Scripts...\" to download them";

// Raised by the idle hook once the window has closed during a poll: it leaves the network wait the
// run is in, so the run ends without touching the closed table. Not an Exception, so no fetch
// takes it for a failure of its page.
struct RunAbandoned {};

} // namespace

QString TTidemarkForm::defaultStatusText() {
    return TidemarkControls::defaultStatusText();
}

TTidemarkForm::TTidemarkForm(const std::string& currentDirectory, QWidget* parent)
    : QMainWindow(parent) {
    // While the window is made, an offline machine is asked to connect; the answer is not used.
    dialUpAtStart();
    setObjectName(QStringLiteral("TidemarkForm"));
    setWindowTitle(QStringLiteral("Veltrami Tidemark"));
    resize(DesignWidth, DesignHeight);
    buildControls(*this, results_);
    enginePicker_ = std::make_unique<EnginePicker>(
        EnginePicker::Controls{ComboBox1, ListBox1, HTMLabel1, DBMemo1}, TDDatabase, SE3Table);
    connectControls();
    pollWindow_ = std::make_unique<MainPollWindow>(
        static_cast<MainPollHost&>(*this),
        MainPollWindow::Controls{this, enginePicker_.get(), LUCombo1, LUCombo2, AdvSpinEdit1,
                                 JvXPCheckbox1, JvSpecialProgress1},
        SE3Table);
    resultsFileCommands_ = std::make_unique<ResultsFileCommands>(this, results_, AdvStringGrid1);
    dropTargets_ = new TextDropTargets(
        LUCombo1->lineEdit(), [this](const QString& text) { DropSearchTermDrop(text); },
        LUCombo2->lineEdit(), [this](const QString& text) { DropURLDrop(text); }, this);
    buildMenus(*this, AdvStringGrid1);
    connectMenus();
    setHints();
    updateMenuActionState();
    TDSession.setOnPassword(
        [this](db::Session& session, bool& Continue) { TDSessionPassword(session, Continue); });
    TDTable.setTableName(export_staging_table::tableName);
    SMEWizardDlg1 = std::make_unique<ExportWizard>(this);
    SMEWizardDlg1->setDataSet(&TDTable);
    qApp->installEventFilter(this);
    connect(this, &TTidemarkForm::helpRequested, this, &TTidemarkForm::openHelp);

    FileLocations_ =
        settleFileLocations(currentDirectory, [] { return GetSpecialFolder(CSIDL_PERSONAL); });
    windowSettings_ = std::make_unique<MainWindowSettings>(
        MainWindowSettings::Widgets{this, LUCombo1, LUCombo2, AdvStringGrid1},
        FileLocations_.ExeFolder);
    windowSettings_->readAtCreate();
    SetDropTargets(true);
    EnsureScriptTable();
    // From here on the status band follows the hints.
    hintHandlerAttached_ = true;
}

TTidemarkForm::~TTidemarkForm() {
    qApp->removeEventFilter(this);
    SetDropTargets(false);
    // The controls go before the results and the tables they show.
    delete takeCentralWidget();
}

void TTidemarkForm::connectControls() {
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TTidemarkForm::ComboBox1Change);
    // A click is not the only way the selection or the focus moves (keys, Ctrl+A), so the click
    // handler is bound to the list's selection and current-row changes.
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TTidemarkForm::ListBox1Click);
    connect(ListBox1, &QListWidget::currentRowChanged, this, &TTidemarkForm::ListBox1Click);
    connect(enginePicker_.get(), &EnginePicker::mouseUp, this, &TTidemarkForm::ListBox1MouseUp);
    connect(LUCombo1, &HistoryComboBox::textChanged, this, &TTidemarkForm::LUCombo1Change);
    connect(LUCombo2, &HistoryComboBox::textChanged, this, &TTidemarkForm::LUCombo2Change);
    connect(AdvSpinEdit1, &DepthSpinEdit::valueChanged, this, &TTidemarkForm::AdvSpinEdit1Change);
    connect(JvXPButton1, &QPushButton::clicked, this, &TTidemarkForm::JvXPButton1Click);
    connect(JvXPButton2, &QPushButton::clicked, this, &TTidemarkForm::JvXPButton2Click);
    connect(JvXPButton3, &QPushButton::clicked, this, &TTidemarkForm::JvXPButton3Click);
    connect(JvXPButton4, &QPushButton::clicked, this, &TTidemarkForm::JvXPButton4Click);
    connect(JvXPButton5, &QPushButton::clicked, this, &TTidemarkForm::JvXPButton5Click);
    connect(JvXPButton6, &QPushButton::clicked, this, &TTidemarkForm::JvXPButton6Click);
    AdvStringGrid1->setCanSort([this](int column) {
        bool allow = true;
        AdvStringGrid1CanSort(column, allow);
        return allow;
    });
    connect(AdvStringGrid1, &ResultsGrid::rightClickCell, this,
            &TTidemarkForm::AdvStringGrid1RightClickCell);
    connect(AdvStringGrid1, &ResultsGrid::mouseUp, this, &TTidemarkForm::AdvStringGrid1MouseUp);
}

void TTidemarkForm::connectMenus() {
    const std::pair<QAction*, void (TTidemarkForm::*)()> handlers[] = {
        {Open2, &TTidemarkForm::Open2Click},
        {Save2, &TTidemarkForm::Save2Click},
        {ClearResults2, &TTidemarkForm::ClearResults2Click},
        {Export2, &TTidemarkForm::Export2Click},
        {Print2, &TTidemarkForm::Print2Click},
        {Preview2, &TTidemarkForm::Preview2Click},
        {PageSetup2, &TTidemarkForm::PageSetup2Click},
        {Exit2, &TTidemarkForm::Exit2Click},
        {Help4, &TTidemarkForm::Help4Click},
        {Demos2, &TTidemarkForm::Demos2Click},
        {Support2, &TTidemarkForm::Support2Click},
        {About2, &TTidemarkForm::About2Click},
        {Delete2, &TTidemarkForm::Delete2Click},
        {CopywithTags2, &TTidemarkForm::CopywithTags2Click},
        {CopywoTags2, &TTidemarkForm::CopywoTags2Click},
    };
    for (const auto& [action, handler] : handlers)
        connect(action, &QAction::triggered, this, handler);
}

// ---- start-up ---------------------------------------------------------------------------------

void TTidemarkForm::EnsureScriptTable() {
    startUpAccepted_ =
        checkScriptTable(this, FileLocations_.DataFolder, [this] { showScriptUpdate(true); });
}

void TTidemarkForm::TDSessionPassword(db::Session& session, bool& Continue) {
    // Offering only a password the session does not hold yet ends the engine's retries: a table
    // that refuses the registry's password fails with its own access error instead of asking
    // again and again.
    const std::string password = readTablePassword();
    const auto& known = session.passwords();
    if (password.empty() || std::find(known.begin(), known.end(), password) != known.end())
        return;
    session.addPassword(password);
    Continue = true;
}

void TTidemarkForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    FormShow();
}

void TTidemarkForm::FormShow() {
    try {
        openScriptTable();
        RefreshEngineList();
        windowSettings_->readAtShow();
    } catch (const std::exception& error) {
        showException(error);
    }
    // Printed dates follow the short date format the results are written in.
    AdvStringGrid1->printSettings().dateFormat = QString::fromStdString(shortDateFormat());
    // Whatever stopped above, the commands follow what the window holds, so Go stays off without
    // an engine and the results commands without results.
    UpdateSelectedEngine();
    UpdateResultsMenus();
    LUCombo1->setFocus();
}

// ---- engine list and the Go rule --------------------------------------------------------------

void TTidemarkForm::RefreshEngineList() {
    enginePicker_->RefreshEngineList();
}

bool TTidemarkForm::goRuleHolds() const {
    return enginePicker_->hasSelectedEngine() && !LUCombo1->currentText().isEmpty() &&
           !LUCombo2->currentText().isEmpty() && AdvSpinEdit1->value() >= 1;
}

void TTidemarkForm::UpdateSelectedEngine() {
    facts_.goRuleHolds = goRuleHolds();
    updateMenuActionState();
    runShowingErrors([this] { enginePicker_->followFocusedEngine(); });
}

void TTidemarkForm::scriptTableMoved() {
    enginePicker_->showNotes();
}

void TTidemarkForm::UpdateResultsMenus() {
    facts_.resultsShown = results_.hasResults();
    facts_.resultsRefreshedWhileBusy = facts_.busy;
    updateMenuActionState();
}

void TTidemarkForm::SetBusy(bool busy) {
    facts_.busy = busy;
    facts_.resultsRefreshedWhileBusy = false;
    updateMenuActionState();
}

void TTidemarkForm::setStopEnabled(bool enabled) {
    facts_.stopOffered = enabled;
    updateMenuActionState();
}

void TTidemarkForm::updateMenuActionState() {
    const bool idle = !facts_.busy;
    JvXPButton1->setEnabled(facts_.goRuleHolds && idle);
    JvXPButton2->setEnabled(facts_.stopOffered);
    for (QWidget* input :
         {static_cast<QWidget*>(JvXPButton3), static_cast<QWidget*>(JvXPButton5),
          static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(ListBox1),
          static_cast<QWidget*>(LUCombo1), static_cast<QWidget*>(LUCombo2),
          static_cast<QWidget*>(AdvSpinEdit1), static_cast<QWidget*>(JvXPCheckbox1)})
        input->setEnabled(idle);
    Open2->setEnabled(idle);
    const bool resultsCommands = facts_.resultsShown && (idle || facts_.resultsRefreshedWhileBusy);
    for (QAction* action : {ClearResults2, Save2, Print2, PageSetup2, Preview2, Export2})
        action->setEnabled(resultsCommands);
}

void TTidemarkForm::SetDropTargets(bool on) {
    dropTargets_->setRegistered(on);
}

void TTidemarkForm::ShowStatusHint(const QString& hint) {
    if (!hintHandlerAttached_)
        return;
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    Label31->setText(hint.isEmpty() ? defaultStatusText() : bar < 0 ? hint : hint.mid(bar + 1));
}

void TTidemarkForm::ComboBox1Change() {
    runShowingErrors([this] { RefreshEngineList(); });
}

void TTidemarkForm::ListBox1Click() {
    UpdateSelectedEngine();
}

void TTidemarkForm::ListBox1MouseUp() {
    UpdateSelectedEngine();
}

void TTidemarkForm::LUCombo1Change() {
    UpdateSelectedEngine();
}

void TTidemarkForm::LUCombo2Change() {
    UpdateSelectedEngine();
}

void TTidemarkForm::AdvSpinEdit1Change() {
    UpdateSelectedEngine();
}

void TTidemarkForm::DropSearchTermDrop(const QString& text) {
    LUCombo1->setEditText(text);
}

void TTidemarkForm::DropURLDrop(const QString& text) {
    LUCombo2->setEditText(text);
}

// ---- keys, hints and drops --------------------------------------------------------------------

bool TTidemarkForm::isOwnWidget(QObject* object) const {
    auto* widget = qobject_cast<QWidget*>(object);
    return widget != nullptr && widget->window() == this;
}

bool TTidemarkForm::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        ShowStatusHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

bool TTidemarkForm::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
        isOwnWidget(watched))
        return FormKeyPress(watched, event);
    return QMainWindow::eventFilter(watched, event);
}

bool TTidemarkForm::FormKeyPress(QObject* watched, QEvent* event) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::ShortcutOverride) {
        // The window sees menu shortcuts before the focused box: an enabled command takes the key
        // even where the box would use it (Ctrl+C, Ctrl+X, Ctrl+V, Esc).
        const QKeySequence pressed(key->keyCombination());
        for (QAction* action : File2->actions() + Help3->actions()) {
            if (action->isEnabled() && !action->shortcut().isEmpty() &&
                action->shortcut() == pressed) {
                event->ignore();
                return true;
            }
        }
        return false;
    }
    // Key preview: each key press once, as it reaches the focused control.
    if (watched != QApplication::focusWidget())
        return false;
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // Enter on a focused button clicks that button, and the window does not see the key.
    if (auto* button = qobject_cast<QPushButton*>(watched)) {
        if (button->isEnabled())
            button->click();
        return true;
    }
    if (JvXPButton1->isEnabled())
        JvXPButton1Click();
    return false; // the key also reaches the control
}

// ---- commands ---------------------------------------------------------------------------------

void TTidemarkForm::JvXPButton1Click() {
    if (facts_.busy)
        return;
    runShowingErrors([this] {
        // The anti-freeze: the window handles its events while the run waits on the network.
        net::ScopedIdleHook IdAntiFreeze1([this] {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (closing_)
                throw RunAbandoned{};
        });
        HttpPollNetwork network;
        try {
            PollRun(*pollWindow_, network).run();
        } catch (const RunAbandoned&) {
            // The window has closed and saved; nothing is left to do.
        }
    });
    // The run's end changed the whole window after its last page was painted. Paint that now, as
    // the run paints each page, instead of leaving the idle state to a later update request: the
    // window must not go on showing a finished run as busy until something else repaints it.
    if (!closing_)
        repaint();
}

void TTidemarkForm::JvXPButton2Click() {
    pollMembers_.StopRequested = true;
    UpdateResultsMenus();
    pollWindow_->setCursor(PollCursor::Default);
}

void TTidemarkForm::runModal(const std::function<void()>& showWindow) {
    const auto hintsBack = detachHintHandler();
    showWindow();
}

void TTidemarkForm::showScriptUpdate(bool autoRun) {
    runModal([this, autoRun] {
        TRemoteUpdateForm update(script_table::definition(), this);
        connect(&update, &TRemoteUpdateForm::helpRequested, this, &TTidemarkForm::helpRequested);
        update.AutoRun = autoRun;
        update.exec();
    });
}

void TTidemarkForm::JvXPButton3Click() {
    showScriptUpdate(false);
    runShowingErrors([this] {
        // A show that stopped at a missing table left the filter without its "All": the engines
        // the update brought would be filtered by an empty country.
        const bool showStoppedAtTable = ComboBox1->count() == 0;
        if (showStoppedAtTable)
            openScriptTable();
        RefreshEngineList();
        // That show never reached the highlighted engine's link and notes; they come now, as
        // they come at a show that finds the table.
        if (showStoppedAtTable)
            UpdateSelectedEngine();
    });
}

void TTidemarkForm::openScriptTable() {
    if (!TDDatabase.connected()) {
        TDDatabase.setDirectory(FileLocations_.DataFolder);
        TDDatabase.connect();
    }
    if (!SE3Table.active()) {
        if (!scriptTablePresent(FileLocations_.DataFolder))
            throw Exception(missingScriptTableMessage);
        SE3Table.setTableName("SE3");
        SE3Table.setIndexName("SEName");
        SE3Table.open();
    }
    enginePicker_->fillCountryFilter();
}

void TTidemarkForm::JvXPButton4Click() {
    emit helpRequested(QLatin1String(HelpFile), HelpContext);
}

void TTidemarkForm::Help4Click() {
    emit helpRequested(QLatin1String(HelpFile), HelpContext);
}

QStringList TTidemarkForm::helpFolders() const {
    // The program folder first, then the folder an installation puts the help files in.
    return {QString::fromStdString(FileLocations_.ExeFolder),
            QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tidemark")};
}

void TTidemarkForm::openHelp(const QString& helpFile, int context) {
    HelpViewer::showHelp(helpFolders(), helpFile, context);
}

void TTidemarkForm::JvXPButton5Click() {
    close();
}

void TTidemarkForm::Exit2Click() {
    close();
}

namespace {

void openMakerPage(const char* address) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    LinkOpener::open(QLatin1String(address));
    QApplication::restoreOverrideCursor();
}

} // namespace

void TTidemarkForm::JvXPButton6Click() {
    openMakerPage(kMakerDemoPage);
}

void TTidemarkForm::Demos2Click() {
    openMakerPage(kMakerTutorialsPage);
}

void TTidemarkForm::Support2Click() {
    openMakerPage(kMakerSupportPage);
}

void TTidemarkForm::About2Click() {
    runModal([this] {
        TAboutBox about(this);
        about.exec();
    });
}

void TTidemarkForm::ClearResults2Click() {
    results_.clear();
    UpdateResultsMenus();
}

void TTidemarkForm::Open2Click() {
    resultsFileCommands_->Open(FileLocations_.TDExportFolder, [this] { UpdateResultsMenus(); });
}

void TTidemarkForm::Save2Click() {
    resultsFileCommands_->Save(FileLocations_.TDExportFolder);
}

void TTidemarkForm::Export2Click() {
    // The export type dialog, the staging table, the wizard, the export folder: see
    // RunExportCommand. An error (a date or number that does not convert, a missing staging
    // table) is shown and leaves the staging table closed.
    const auto hintsBack = detachHintHandler();
    runShowingErrors([this] {
        RunExportCommand([this] { return askExportKind(this); },
                         ExportContext{TDTable, results_, *SMEWizardDlg1,
                                       FileLocations_.TDExportFolder, FileLocations_.Cfg,
                                       shortDateFormat()});
    });
}

void TTidemarkForm::Print2Click() {
    GridPrinting::printOnDefaultPrinter(this, results_, AdvStringGrid1->columnWidths(),
                                        AdvStringGrid1->printSettings());
}

void TTidemarkForm::Preview2Click() {
    runModal([this] {
        GridPreviewWindow preview(results_, AdvStringGrid1->columnWidths(),
                                  AdvStringGrid1->printSettings(), this);
        preview.coverScreen();
        preview.exec();
    });
}

void TTidemarkForm::PageSetup2Click() {
    runModal([this] { PrintSettingsDialog::edit(AdvStringGrid1->printSettings(), this); });
}

void TTidemarkForm::Delete2Click() {
    results_.deleteResultRow(RightClickedRow);
}

void TTidemarkForm::CopywithTags2Click() {
    AdvStringGrid1->copySelection(true);
}

void TTidemarkForm::CopywoTags2Click() {
    AdvStringGrid1->copySelection(false);
}

void TTidemarkForm::AdvStringGrid1RightClickCell(int row, int) {
    RightClickedRow = row;
}

void TTidemarkForm::AdvStringGrid1MouseUp(Qt::MouseButton button, const QPoint& globalPosition) {
    if (button == Qt::RightButton && results_.hasResults())
        JvPopupMenu1->popup(globalPosition);
}

void TTidemarkForm::AdvStringGrid1CanSort(int column, bool& allow) {
    allow = canSortColumn(column);
}

// ---- closing ----------------------------------------------------------------------------------

void TTidemarkForm::closeEvent(QCloseEvent* event) {
    if (!closing_)
        FormClose();
    event->accept();
}

void TTidemarkForm::FormClose() {
    closing_ = true;
    // A settings file that cannot be written is shown; the window closes all the same.
    runShowingErrors([this] { windowSettings_->write(); });
    SetDropTargets(false);
    SE3Table.close();
    enginePicker_->closeQuery();
    TDDatabase.disconnect();
    // A failing write is shown; the window closes all the same.
    runShowingErrors([this] { writeExportFolder(FileLocations_.TDExportFolder); });
    // The help window would keep the program running after its main window has gone.
    if (HelpViewer* help = HelpViewer::instance())
        help->close();
}

} // namespace tidemark
