#include "mainwindow/TidemarkUnit.h"

#include "dialogs/AboutUnit.h"
#include "dialogs/ExceptionDisplay.h"
#include "dialogs/HelpViewer.h"
#include "dialogs/LinkOpener.h"
#include "dialogs/Look.h"
#include "dialogs/MakerSites.h"
#include "dialogs/MessageUnit2.h"
#include "dialogs/QtText.h"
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
#include "mainwindow/FormSettings.h"
#include "mainwindow/GradientBand.h"
#include "mainwindow/HistoryComboBox.h"
#include "mainwindow/MainPollWindow.h"
#include "platform/Exceptions.h"
#include "platform/net/IdleHook.h"
#include "update/RemoteUpdateUnit.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace tidemark {

TTidemarkForm* TidemarkForm = nullptr;

namespace {

// The example domain of the URL label and hint.
const QString exampleDomain = QStringLiteral("example.com");

// Shown when the window cannot open the script table because its files are not there.
const std::string missingScriptTableMessage =
    "The search engine scripts are missing. Click \"Update Scripts...\" to download them";

constexpr int kLeftColumnWidth = 185;
constexpr int kInputStripHeight = 88;
constexpr int kProgressHeight = 15;
constexpr int kMemoHeight = 126;
constexpr int kStatusBandHeight = 41;
constexpr int kStatusButtonsWidth = 137;

// Raised by the idle hook once the window has closed during a poll: it leaves the network wait the
// run is in, so the run ends without touching the closed table. Not an Exception, so no fetch
// takes it for a failure of its page.
struct RunAbandoned {};

QLabel* makeLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QPushButton* makeButton(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QPushButton* makeSmallBlueButton(const QString& caption, const char* name, QWidget* parent) {
    QPushButton* button = makeButton(caption, name, parent);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    font.setBold(true);
    button->setFont(font);
    button->setStyleSheet(QStringLiteral("QPushButton { color: blue; }"));
    button->setFixedSize(25, 25);
    return button;
}

QString htmlEscaped(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped();
}

} // namespace

QString TTidemarkForm::defaultStatusText() {
    return QStringLiteral("Use Tidemark to quickly locate Search Term, URL and Search Engine "
                          "ranking combinations.  Tidemark is designed to search these "
                          "combinations one at a time.");
}

TTidemarkForm::TTidemarkForm(const std::string& currentDirectory, QWidget* parent)
    : QMainWindow(parent) {
    // While the window is made, an offline machine is asked to connect; the answer is not used.
    dialUpAtStart();
    setObjectName(QStringLiteral("TidemarkForm"));
    setWindowTitle(QStringLiteral("Veltrami Tidemark"));
    resize(DesignWidth, DesignHeight);
    createControls();
    pollWindow_ = std::make_unique<MainPollWindow>(
        static_cast<MainPollHost&>(*this),
        MainPollWindow::Controls{this, ListBox1, LUCombo1, LUCombo2, AdvSpinEdit1, JvXPCheckbox1,
                                 JvSpecialProgress1},
        SE3Table);
    resultsFileCommands_ = std::make_unique<ResultsFileCommands>(this, results_, AdvStringGrid1);
    createMenus();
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
    readWindowSettingsAtCreate();
    SetDropTargets(true);
    EnsureScriptTable();
    // FormCreate: the status band follows the hints from now on.
    hintHandlerAttached_ = true;
}

TTidemarkForm::~TTidemarkForm() {
    qApp->removeEventFilter(this);
    SetDropTargets(false);
    // The controls go before the results and the tables they show.
    delete takeCentralWidget();
    if (TidemarkForm == this)
        TidemarkForm = nullptr;
}

void TTidemarkForm::createControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    outer->addLayout(top, 1);

    // Left column: filter, link label and engine list.
    auto* left = new QWidget(central);
    left->setObjectName(QStringLiteral("Panel1"));
    left->setFixedWidth(kLeftColumnWidth);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(look::kEdgeMargin, look::kEdgeMargin, 2, look::kEdgeMargin);
    leftLayout->setSpacing(3);
    auto* filterPanel = new QWidget(left);
    filterPanel->setObjectName(QStringLiteral("Panel2"));
    auto* filterLayout = new QVBoxLayout(filterPanel);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    filterLayout->setSpacing(3);
    Label1 = makeLabel(QStringLiteral("Search Engine Filter"), "Label1", filterPanel);
    ComboBox1 = new QComboBox(filterPanel);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    HTMLabel1 = makeLabel(QString(), "HTMLabel1", filterPanel);
    HTMLabel1->setTextFormat(Qt::RichText);
    HTMLabel1->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    HTMLabel1->setMinimumHeight(18);
    routeLinks(HTMLabel1);
    filterLayout->addWidget(Label1);
    filterLayout->addWidget(ComboBox1);
    filterLayout->addWidget(HTMLabel1);
    ListBox1 = new QListWidget(left);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Engine names are single lines in one font: measuring one row is enough, where a table of
    // tens of thousands of engines would otherwise have every name shaped at the first show.
    ListBox1->setUniformItemSizes(true);
    leftLayout->addWidget(filterPanel);
    leftLayout->addWidget(ListBox1, 1);
    top->addWidget(left);

    // Right part: input strip, progress bar, results.
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    top->addLayout(right, 1);

    auto* strip = new QWidget(central);
    strip->setObjectName(QStringLiteral("Panel3"));
    strip->setFixedHeight(kInputStripHeight);
    auto* grid = new QGridLayout(strip);
    grid->setContentsMargins(look::kEdgeMargin, look::kEdgeMargin, look::kEdgeMargin, 3);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(1);
    Label2 = makeLabel(QStringLiteral("Search Term"), "Label2", strip);
    LUCombo1 = new HistoryComboBox(strip);
    LUCombo1->setObjectName(QStringLiteral("LUCombo1"));
    Label15 = makeLabel(QStringLiteral("Search Depth"), "Label15", strip);
    AdvSpinEdit1 = new DepthSpinEdit(strip);
    AdvSpinEdit1->setObjectName(QStringLiteral("AdvSpinEdit1"));
    AdvSpinEdit1->setFixedWidth(80);
    Label3 = makeLabel(QStringLiteral("URL (") + exampleDomain +
                           QStringLiteral(" w/Any Match checked for best results)"),
                       "Label3", strip);
    LUCombo2 = new HistoryComboBox(strip);
    LUCombo2->setObjectName(QStringLiteral("LUCombo2"));
    JvXPCheckbox1 = new QCheckBox(QStringLiteral("Any Match"), strip);
    JvXPCheckbox1->setObjectName(QStringLiteral("JvXPCheckbox1"));
    JvXPCheckbox1->setChecked(true);
    JvXPButton1 = makeButton(QStringLiteral("Go"), "JvXPButton1", strip);
    JvXPButton2 = makeButton(QStringLiteral("Stop"), "JvXPButton2", strip);
    JvXPButton3 = makeButton(QStringLiteral("Update Scripts..."), "JvXPButton3", strip);
    for (QPushButton* button : {JvXPButton1, JvXPButton2, JvXPButton3}) {
        button->setFixedSize(104, 23);
        button->setAutoDefault(false);
    }
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(Label15, 0, 1);
    grid->addWidget(LUCombo1, 1, 0);
    grid->addWidget(AdvSpinEdit1, 1, 1);
    grid->addWidget(Label3, 2, 0, 1, 2);
    grid->addWidget(LUCombo2, 3, 0);
    grid->addWidget(JvXPCheckbox1, 3, 1);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(3);
    buttons->addWidget(JvXPButton1);
    buttons->addWidget(JvXPButton2);
    buttons->addWidget(JvXPButton3);
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 2, 4, 1);
    grid->setColumnStretch(0, 1);
    right->addWidget(strip);

    JvSpecialProgress1 = new QProgressBar(central);
    JvSpecialProgress1->setObjectName(QStringLiteral("JvSpecialProgress1"));
    JvSpecialProgress1->setFixedHeight(kProgressHeight);
    JvSpecialProgress1->setRange(0, 100);
    JvSpecialProgress1->setValue(0);
    JvSpecialProgress1->setTextVisible(true);
    JvSpecialProgress1->setAlignment(Qt::AlignCenter);
    JvSpecialProgress1->setFormat(QString());
    right->addWidget(JvSpecialProgress1);

    AdvStringGrid1 = new ResultsGrid(results_, central);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    right->addWidget(AdvStringGrid1, 1);

    DBMemo1 = new QPlainTextEdit(central);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setReadOnly(true);
    DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBMemo1->setFixedHeight(kMemoHeight);
    outer->addWidget(DBMemo1);

    // Status band with the Close, "?" and "D" buttons at its right end.
    auto* band = new QWidget(central);
    band->setFixedHeight(kStatusBandHeight);
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(0, 0, 0, 0);
    bandLayout->setSpacing(0);
    JvGradient2 = new GradientBand(band);
    JvGradient2->setObjectName(QStringLiteral("JvGradient2"));
    auto* gradientLayout = new QHBoxLayout(JvGradient2);
    gradientLayout->setContentsMargins(6, 2, 6, 2);
    Label31 = makeLabel(defaultStatusText(), "Label31", JvGradient2);
    Label31->setAlignment(Qt::AlignCenter);
    Label31->setWordWrap(true);
    Label31->setAttribute(Qt::WA_TranslucentBackground);
    QFont statusFont = Label31->font();
    statusFont.setPixelSize(12);
    Label31->setFont(statusFont);
    Label31->setStyleSheet(QStringLiteral("QLabel { color: white; background: transparent; }"));
    gradientLayout->addWidget(Label31);
    bandLayout->addWidget(JvGradient2, 1);
    auto* closePanel = new QWidget(band);
    closePanel->setObjectName(QStringLiteral("Panel4"));
    closePanel->setFixedWidth(kStatusButtonsWidth);
    closePanel->setAutoFillBackground(true);
    QPalette black = closePanel->palette();
    black.setColor(QPalette::Window, Qt::black);
    closePanel->setPalette(black);
    auto* closeLayout = new QHBoxLayout(closePanel);
    closeLayout->setContentsMargins(6, 0, 6, 0);
    closeLayout->setSpacing(4);
    JvXPButton5 = makeButton(QStringLiteral("Close"), "JvXPButton5", closePanel);
    JvXPButton5->setFixedSize(64, 25);
    JvXPButton5->setAutoDefault(false);
    JvXPButton4 = makeSmallBlueButton(QStringLiteral("?"), "JvXPButton4", closePanel);
    JvXPButton6 = makeSmallBlueButton(QStringLiteral("D"), "JvXPButton6", closePanel);
    closeLayout->addWidget(JvXPButton5);
    closeLayout->addWidget(JvXPButton4);
    closeLayout->addWidget(JvXPButton6);
    bandLayout->addWidget(closePanel);
    outer->addWidget(band);

    setTabOrder(LUCombo1, AdvSpinEdit1);
    setTabOrder(AdvSpinEdit1, LUCombo2);
    setTabOrder(LUCombo2, JvXPCheckbox1);
    setTabOrder(JvXPCheckbox1, JvXPButton1);
    setTabOrder(JvXPButton1, JvXPButton2);
    setTabOrder(JvXPButton2, JvXPButton3);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TTidemarkForm::ComboBox1Change);
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TTidemarkForm::ListBox1Click);
    connect(ListBox1, &QListWidget::currentRowChanged, this, &TTidemarkForm::ListBox1Click);
    ListBox1->viewport()->installEventFilter(this);
    engineListViewport_ = ListBox1->viewport();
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
    LUCombo1->setFocus();
}

QAction* TTidemarkForm::makeAction(QMenu* menu, const QString& caption,
                                   const QKeySequence& shortcut, void (TTidemarkForm::*handler)(),
                                   const char* name) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, handler);
    return action;
}

void TTidemarkForm::createMenus() {
    File2 = menuBar()->addMenu(QStringLiteral("&File"));
    File2->setObjectName(QStringLiteral("File2"));
    Open2 = makeAction(File2, QStringLiteral("&Open Results..."),
                       QKeySequence(Qt::CTRL | Qt::Key_O), &TTidemarkForm::Open2Click, "Open2");
    Save2 = makeAction(File2, QStringLiteral("&Save Results..."),
                       QKeySequence(Qt::CTRL | Qt::Key_S), &TTidemarkForm::Save2Click, "Save2");
    ClearResults2 =
        makeAction(File2, QStringLiteral("&Clear Results..."), QKeySequence(Qt::CTRL | Qt::Key_C),
                   &TTidemarkForm::ClearResults2Click, "ClearResults2");
    File2->addSeparator();
    Export2 = makeAction(File2, QStringLiteral("E&xport..."), QKeySequence(Qt::CTRL | Qt::Key_X),
                         &TTidemarkForm::Export2Click, "Export2");
    File2->addSeparator();
    Print2 = makeAction(File2, QStringLiteral("&Print"), QKeySequence(Qt::CTRL | Qt::Key_P),
                        &TTidemarkForm::Print2Click, "Print2");
    Preview2 = makeAction(File2, QStringLiteral("Pre&view..."), QKeySequence(Qt::CTRL | Qt::Key_V),
                          &TTidemarkForm::Preview2Click, "Preview2");
    PageSetup2 =
        makeAction(File2, QStringLiteral("Pa&ge Setup..."), QKeySequence(Qt::CTRL | Qt::Key_G),
                   &TTidemarkForm::PageSetup2Click, "PageSetup2");
    File2->addSeparator();
    Exit2 = makeAction(File2, QStringLiteral("E&xit"), QKeySequence(Qt::Key_Escape),
                       &TTidemarkForm::Exit2Click, "Exit2");

    Help3 = menuBar()->addMenu(QStringLiteral("&Help"));
    Help3->setObjectName(QStringLiteral("Help3"));
    Help4 = makeAction(Help3, QStringLiteral("&Help..."), QKeySequence(Qt::Key_F1),
                       &TTidemarkForm::Help4Click, "Help4");
    Demos2 = makeAction(Help3, QStringLiteral("&Tutorials..."), {}, &TTidemarkForm::Demos2Click,
                        "Demos2");
    Support2 = makeAction(Help3, QStringLiteral("&Support..."), {}, &TTidemarkForm::Support2Click,
                          "Support2");
    Help3->addSeparator();
    About2 =
        makeAction(Help3, QStringLiteral("&About..."), {}, &TTidemarkForm::About2Click, "About2");

    // The grid's popup menu; its shortcuts work while the grid has the focus.
    JvPopupMenu1 = new QMenu(this);
    JvPopupMenu1->setObjectName(QStringLiteral("JvPopupMenu1"));
    Delete2 = makeAction(JvPopupMenu1, QStringLiteral("Delete"), QKeySequence(Qt::Key_Delete),
                         &TTidemarkForm::Delete2Click, "Delete2");
    CopywithTags2 = makeAction(JvPopupMenu1, QStringLiteral("Copy with &Tags"),
                               QKeySequence(Qt::CTRL | Qt::Key_T),
                               &TTidemarkForm::CopywithTags2Click, "CopywithTags2");
    CopywoTags2 = makeAction(JvPopupMenu1, QStringLiteral("&Copy wo Tags"),
                             QKeySequence(Qt::CTRL | Qt::Key_Insert),
                             &TTidemarkForm::CopywoTags2Click, "CopywoTags2");
    for (QAction* action : JvPopupMenu1->actions()) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        AdvStringGrid1->addAction(action);
    }
}

void TTidemarkForm::setHints() {
    const QString filterHint = QStringLiteral(
        "Select a Search Engine you would like to poll with the Search Term/URL combination.  Use "
        "the country filter list to narrow down the number of Search Engines displayed.");
    for (QWidget* widget :
         {static_cast<QWidget*>(Label1), static_cast<QWidget*>(ComboBox1), Label1->parentWidget()})
        widget->setStatusTip(filterHint);
    ListBox1->setStatusTip(
        QStringLiteral("Select a Search Engine you would like to poll with the Search Term/URL "
                       "combination.  Use Ctrl and/or Shift key for multiple selections."));
    HTMLabel1->setStatusTip(QStringLiteral(
        "Hyperlink to last selected search engine. Click to open in default browser."));
    DBMemo1->setStatusTip(
        QStringLiteral("Description of the currently selected Search Engine.  See Help "));
    AdvStringGrid1->setStatusTip(
        QStringLiteral("Tidemark results.  Results can be saved, reopened and added to."));
    const QString termHint =
        QStringLiteral("Enter a Search Term. It can be either a word or a phrase.");
    Label2->setStatusTip(termHint);
    LUCombo1->setStatusTip(termHint);
    const QString urlHint =
        QStringLiteral("Enter a URL.  NOTE: for best results, omit any \"http\" or \"www\" "
                       "prefix. ie \"") +
        exampleDomain + QStringLiteral("\", not \"http://www.") + exampleDomain +
        QStringLiteral("\".");
    Label3->setStatusTip(urlHint);
    LUCombo2->setStatusTip(urlHint);
    const QString depthHint = QStringLiteral("Search Depth is the number of results Tidemark will "
                                             "attempt to extract before quitting.");
    Label15->setStatusTip(depthHint);
    AdvSpinEdit1->setStatusTip(depthHint);
    JvXPCheckbox1->setStatusTip(QStringLiteral(
        "When Any Match is checked and the URL text is found in any part of a search engine "
        "result, it will be counted as a hit.  Otherwise, the URL in the Search Engine must be "
        "identical, including the protocol (\"http://\")."));
    JvXPButton1->setStatusTip(
        QStringLiteral("Run Tidemark.  At least one Search Engine, a Search Term and a URL must "
                       "be selected for Go to be enabled."));
    JvXPButton2->setStatusTip(QStringLiteral("Abort current operation."));
    JvXPButton3->setStatusTip(QStringLiteral(
        "Update Scripts retrieves Search Engine data from the Veltrami server. Run this "
        "periodically to insure you have the latest scripts."));
    // "?" opens help and "D" the demo page, yet their hints say the other's: that is how the
    // program has always read, so the two stay swapped.
    JvXPButton4->setStatusTip(QStringLiteral("Flash Demo page."));
    JvXPButton5->setStatusTip(QStringLiteral("Close"));
    JvXPButton6->setStatusTip(QStringLiteral("Help"));
}

// ---- start-up ---------------------------------------------------------------------------------

bool TTidemarkForm::scriptTablePresent() const {
    // Only a plain file counts; a hidden file (a dot name) is not found either.
    const std::string path = FileLocations_.DataFolder + "SE3.DAT";
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const auto slash = path.find_last_of('/');
    return path.compare(slash == std::string::npos ? 0 : slash + 1, 1, ".") != 0;
}

void TTidemarkForm::EnsureScriptTable() {
    if (!scriptTablePresent()) {
        MessageRequest request;
        request.owner = this;
        request.buttonKind = mbOKCancel;
        request.caption = QStringLiteral("Warning");
        request.message =
            QStringLiteral("<P align=\"center\">Tidemark will need search engine scripts to "
                           "continue.<BR>These scripts are frequently updated to adjust to "
                           "changes in specific search engines.<BR>If you have questions "
                           "regarding security, contact <a href=\"") +
            QLatin1String(kMakerSupportPage) +
            QStringLiteral("\">Support</a><BR>Click \"OK\" to continue.</P>");
        if (ShowMessageDialog(request) != mrOk)
            return;
        const auto hintsBack = detachHintHandler();
        TRemoteUpdateForm update(script_table::definition(), this);
        connect(&update, &TRemoteUpdateForm::helpRequested, this, &TTidemarkForm::helpRequested);
        update.AutoRun = true;
        update.exec();
    }
    if (scriptTablePresent())
        return;
    MessageRequest warning;
    warning.owner = this;
    warning.buttonKind = mbOK;
    warning.caption = QStringLiteral("Script File Warning");
    warning.message = QStringLiteral(
        "<P align=\"center\">Script file was not downloaded.<BR>Tidemark cannot operate without "
        "this file.<BR>If you wish to use Tidemark, restart and download on the prompt.</P>");
    ShowMessageDialog(warning);
    startUpAccepted_ = false;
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
        readWindowSettingsAtShow();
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

void TTidemarkForm::fillCountryFilter() {
    const QSignalBlocker blocker(ComboBox1);
    ComboBox1->clear();
    ComboBox1->addItem(QStringLiteral("All"));
    FennickQuery.close();
    FennickQuery.clearParams();
    // The few countries are sorted once found, not every engine's country before they are found.
    FennickQuery.setSQL("SELECT country FROM (SELECT DISTINCT country FROM SE3) ORDER BY country");
    FennickQuery.open();
    for (FennickQuery.first(); !FennickQuery.eof(); FennickQuery.next())
        ComboBox1->addItem(QString::fromStdString(FennickQuery.fieldByName("Country").asString()));
    FennickQuery.close();
    ComboBox1->setCurrentIndex(0);
}

// ---- engine list and the Go rule --------------------------------------------------------------

void TTidemarkForm::RefreshEngineList() {
    FennickQuery.close();
    FennickQuery.clearParams();
    const QString filter = ComboBox1->currentText();
    if (filter == QLatin1String("All")) {
        FennickQuery.setSQL("SELECT Name FROM SE3 ORDER BY Name COLLATE NOCASE");
    } else {
        // The country is bound, never spliced into the SQL, so any text filters as it reads.
        FennickQuery.setSQL("SELECT Name FROM SE3 WHERE Country = ?1 ORDER BY Name COLLATE NOCASE");
        FennickQuery.bindText(1, filter.toStdString());
    }
    FennickQuery.open();
    QStringList names;
    for (FennickQuery.first(); !FennickQuery.eof(); FennickQuery.next())
        names << QString::fromStdString(FennickQuery.fieldByName("Name").asString());
    FennickQuery.close();
    const QSignalBlocker blocker(ListBox1);
    ListBox1->clear();
    ListBox1->addItems(names);
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
}

bool TTidemarkForm::goRuleHolds() const {
    return !ListBox1->selectedItems().isEmpty() && !LUCombo1->currentText().isEmpty() &&
           !LUCombo2->currentText().isEmpty() && AdvSpinEdit1->value() >= 1;
}

void TTidemarkForm::UpdateSelectedEngine() {
    facts_.goRuleHolds = goRuleHolds();
    updateMenuActionState();
    const QListWidgetItem* focused = ListBox1->currentItem();
    if (focused == nullptr || !SE3Table.active())
        return;
    runShowingErrors([&] {
        SE3Table.findKey(focused->text().toStdString());
        showFocusedEngine();
    });
}

void TTidemarkForm::showFocusedEngine() {
    if (!SE3Table.active() || SE3Table.eof())
        return;
    const std::string name = SE3Table.fieldByName("Name").asString();
    const std::string homePage = SE3Table.fieldByName("HomePage").asString();
    HTMLabel1->setText(QStringLiteral("<a href=\"") + htmlEscaped(homePage) +
                       QStringLiteral("\" style=\"color:#0000ff\">") + htmlEscaped(name) +
                       QStringLiteral("</a>"));
    showNotes();
}

void TTidemarkForm::showNotes() {
    if (!SE3Table.active() || SE3Table.eof())
        return;
    DBMemo1->setPlainText(QString::fromStdString(SE3Table.fieldByName("Notes").asString()));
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
    dropTargets_ = on;
    for (HistoryComboBox* box : {LUCombo1, LUCombo2}) {
        box->lineEdit()->setAcceptDrops(on);
        if (on)
            box->lineEdit()->installEventFilter(this);
        else
            box->lineEdit()->removeEventFilter(this);
    }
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
    if (dropTargets_ && (watched == LUCombo1->lineEdit() || watched == LUCombo2->lineEdit())) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* drag = static_cast<QDropEvent*>(event);
            if (drag->mimeData()->hasText())
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!drop->mimeData()->hasText())
                return true;
            if (watched == LUCombo1->lineEdit())
                DropSearchTermDrop(drop->mimeData()->text());
            else
                DropURLDrop(drop->mimeData()->text());
            drop->acceptProposedAction();
            return true;
        }
    }
    // Compared by address only: the list may be part way through its destruction.
    if (watched == engineListViewport_ && engineListMouseEvent(event))
        return true;
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
        isOwnWidget(watched))
        return FormKeyPress(watched, event);
    return QMainWindow::eventFilter(watched, event);
}

bool TTidemarkForm::engineListMouseEvent(QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseButtonRelease) {
        // After the list has taken a left click, so the rule sees the new selection.
        QTimer::singleShot(0, this, &TTidemarkForm::ListBox1MouseUp);
    }
    // The right button selects nothing: a multi-selection survives a right click.
    return mouse->button() == Qt::RightButton;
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

void TTidemarkForm::JvXPButton3Click() {
    runModal([this] {
        TRemoteUpdateForm update(script_table::definition(), this);
        connect(&update, &TRemoteUpdateForm::helpRequested, this, &TTidemarkForm::helpRequested);
        update.AutoRun = false;
        update.exec();
    });
    runShowingErrors([this] {
        // A show that stopped at a missing table left the filter without its "All": the engines
        // the update brought would be filtered by an empty country.
        if (ComboBox1->count() == 0)
            openScriptTable();
        RefreshEngineList();
    });
}

void TTidemarkForm::openScriptTable() {
    if (!TDDatabase.connected()) {
        TDDatabase.setDirectory(FileLocations_.DataFolder);
        TDDatabase.connect();
    }
    if (!SE3Table.active()) {
        if (!scriptTablePresent())
            throw Exception(missingScriptTableMessage);
        SE3Table.setTableName("SE3");
        SE3Table.setIndexName("SEName");
        SE3Table.open();
    }
    fillCountryFilter();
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
    runShowingErrors([this] { writeWindowSettings(); });
    SetDropTargets(false);
    SE3Table.close();
    FennickQuery.close();
    TDDatabase.disconnect();
    // A failing write is shown; the window closes all the same.
    runShowingErrors([this] { writeExportFolder(FileLocations_.TDExportFolder); });
    // The help window would keep the program running after its main window has gone.
    if (HelpViewer* help = HelpViewer::instance())
        help->close();
}

// ---- window settings file ---------------------------------------------------------------------

void TTidemarkForm::readWindowSettingsAtCreate() {
    const FormIni settings(FileLocations_.ExeFolder);
    applyPlacement(this, settings.readPlacement());
    // The grid keeps its stored widths from the start, so a show that stops before reading them
    // again does not write defaults over them at close.
    applyColumnWidths(AdvStringGrid1, settings.readColumnWidths(FormIni::columnWidthSection));
}

void TTidemarkForm::readWindowSettingsAtShow() {
    const FormIni settings(FileLocations_.ExeFolder);
    LUCombo1->setHistory(toStringList(settings.readHistory(FormIni::searchTermSection)));
    LUCombo2->setHistory(toStringList(settings.readHistory(FormIni::urlSection)));
    historiesLoaded_ = true;
    applyColumnWidths(AdvStringGrid1, settings.readColumnWidths(FormIni::columnWidthSection));
}

void TTidemarkForm::writeWindowSettings() {
    FormIni settings(FileLocations_.ExeFolder);
    if (historiesLoaded_) {
        settings.writeHistory(FormIni::searchTermSection, toStdStrings(LUCombo1->history()));
        settings.writeHistory(FormIni::urlSection, toStdStrings(LUCombo2->history()));
    }
    settings.writeColumnWidths(FormIni::columnWidthSection, columnWidthsOf(AdvStringGrid1));
    // Written with the rest at close, where the window is still on screen to say whether it is
    // maximized; one replacement of the file instead of a second one at destruction.
    settings.writePlacement(placementOf(this));
    settings.updateFile();
}

} // namespace tidemark
