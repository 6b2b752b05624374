/*
 * Creates the main window's widgets into the TidemarkControls pointers and lays them out. The
 * engine column sits on the left; the input strip, progress bar and results grid fill the right;
 * the notes memo and the status band run across the full width below. buildControls must run
 * before setHints, because the hint setters dereference the pointers that the builders fill. Every
 * widget is parented to the central widget or one of its panels, so Qt's parent ownership frees
 * them and the struct keeps only raw pointers. Each widget's object name matches its member name.
 */
#include "mainwindow/TidemarkControls.h"

#include "dialogs/LinkOpener.h"
#include "dialogs/Look.h"
#include "grid/ResultsGrid.h"
#include "mainwindow/DepthSpinEdit.h"
#include "mainwindow/GradientBand.h"
#include "mainwindow/HistoryComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tidemark {

namespace {

// The example domain of the URL label and hint.
const QString exampleDomain = QStringLiteral("example.com");

// Fixed pixel sizes of the bands that do not stretch; the grid takes whatever space is left.
constexpr int kLeftColumnWidth = 185;
constexpr int kInputStripHeight = 88;
constexpr int kProgressHeight = 15;
constexpr int kMemoHeight = 126;
constexpr int kStatusBandHeight = 41;
constexpr int kStatusButtonsWidth = 137;

// Creates a label under `parent` with the given object name, so that names set in code match the
// member names.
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

// A 25 by 25 square button with a bold 16-pixel blue caption, used for the one-character "?" and
// "D" buttons.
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

// Used on nested layouts so that adjacent bands touch with no margin or gap.
QBoxLayout* withoutMargins(QBoxLayout* layout) {
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

QString TidemarkControls::defaultStatusText() {
    return QStringLiteral("Use Tidemark to quickly locate Search Term, URL and Search Engine "
                          "ranking combinations.  Tidemark is designed to search these "
                          "combinations one at a time.");
}

void TidemarkControls::buildControls(QMainWindow& window, ResultsModel& results) {
    auto* central = new QWidget(&window);
    window.setCentralWidget(central);
    QBoxLayout* outer = withoutMargins(new QVBoxLayout(central));
    QBoxLayout* top = withoutMargins(new QHBoxLayout);
    // Stretch 1 gives the top row all extra height; the memo and status band have fixed heights.
    outer->addLayout(top, 1);
    top->addWidget(buildEngineColumn(central));
    QBoxLayout* right = withoutMargins(new QVBoxLayout);
    top->addLayout(right, 1);
    right->addWidget(buildInputStrip(central));
    // buildGrid only creates the progress bar and grid, so it must run before the two addWidget
    // calls that use those pointers.
    buildGrid(central, results);
    right->addWidget(JvSpecialProgress1);
    right->addWidget(AdvStringGrid1, 1);
    // Likewise, DBMemo1 exists only after buildNotes has run.
    buildNotes(central);
    outer->addWidget(DBMemo1);
    outer->addWidget(buildStatusBand(central));

    // Chains keyboard focus from term to depth, URL, Any Match and then the three strip buttons.
    QWidget::setTabOrder(LUCombo1, AdvSpinEdit1);
    QWidget::setTabOrder(AdvSpinEdit1, LUCombo2);
    QWidget::setTabOrder(LUCombo2, JvXPCheckbox1);
    QWidget::setTabOrder(JvXPCheckbox1, JvXPButton1);
    QWidget::setTabOrder(JvXPButton1, JvXPButton2);
    QWidget::setTabOrder(JvXPButton2, JvXPButton3);
    LUCombo1->setFocus();
}

QWidget* TidemarkControls::buildEngineColumn(QWidget* parent) {
    auto* left = new QWidget(parent);
    left->setObjectName(QStringLiteral("Panel1"));
    left->setFixedWidth(kLeftColumnWidth);
    auto* leftLayout = new QVBoxLayout(left);
    // The right margin is 2 instead of the shared edge margin, so the column sits close to the
    // input strip.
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
    // Starts empty and shows rich text whose links are clickable with the mouse; routeLinks from
    // LinkOpener.h is handed the label.
    HTMLabel1 = makeLabel(QString(), "HTMLabel1", filterPanel);
    HTMLabel1->setTextFormat(Qt::RichText);
    HTMLabel1->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // Keeps an 18-pixel row even while the label has no text.
    HTMLabel1->setMinimumHeight(18);
    routeLinks(HTMLabel1);
    filterLayout->addWidget(Label1);
    filterLayout->addWidget(ComboBox1);
    filterLayout->addWidget(HTMLabel1);
    ListBox1 = new QListWidget(left);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // Allows several engines to be selected with Ctrl and Shift.
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Engine names are single lines in one font: measuring one row is enough, where a table of
    // tens of thousands of engines would otherwise have every name shaped at the first show.
    ListBox1->setUniformItemSizes(true);
    leftLayout->addWidget(filterPanel);
    leftLayout->addWidget(ListBox1, 1);
    return left;
}

QWidget* TidemarkControls::buildInputStrip(QWidget* parent) {
    auto* strip = new QWidget(parent);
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
    // Column 0 holds the term, URL label and URL box; column 1 holds depth and Any Match; the URL
    // label spans both; the buttons fill column 2 across rows 0 to 3.
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(Label15, 0, 1);
    grid->addWidget(LUCombo1, 1, 0);
    grid->addWidget(AdvSpinEdit1, 1, 1);
    grid->addWidget(Label3, 2, 0, 1, 2);
    grid->addWidget(LUCombo2, 3, 0);
    grid->addWidget(JvXPCheckbox1, 3, 1);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(3);
    // The three strip buttons share one fixed 104 by 23 size and none is an auto-default button.
    for (QPushButton* button : {JvXPButton1, JvXPButton2, JvXPButton3}) {
        button->setFixedSize(104, 23);
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    // The stretch pushes the buttons to the top of their column.
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 2, 4, 1);
    // Column 0 takes all extra width, so the term and URL boxes grow with the window.
    grid->setColumnStretch(0, 1);
    return strip;
}

void TidemarkControls::buildGrid(QWidget* parent, ResultsModel& results) {
    JvSpecialProgress1 = new QProgressBar(parent);
    JvSpecialProgress1->setObjectName(QStringLiteral("JvSpecialProgress1"));
    JvSpecialProgress1->setFixedHeight(kProgressHeight);
    JvSpecialProgress1->setRange(0, 100);
    JvSpecialProgress1->setValue(0);
    JvSpecialProgress1->setTextVisible(true);
    JvSpecialProgress1->setAlignment(Qt::AlignCenter);
    // Text is visible but the format is empty, so the bar draws no text until a format is set.
    JvSpecialProgress1->setFormat(QString());
    AdvStringGrid1 = new ResultsGrid(results, parent);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
}

void TidemarkControls::buildNotes(QWidget* parent) {
    DBMemo1 = new QPlainTextEdit(parent);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setReadOnly(true);
    // The vertical scroll bar is shown even for short text, so the memo's layout never shifts.
    DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBMemo1->setFixedHeight(kMemoHeight);
}

// The status text over the gradient, with the Close, "?" and "D" buttons at its right end.
QWidget* TidemarkControls::buildStatusBand(QWidget* parent) {
    auto* band = new QWidget(parent);
    band->setFixedHeight(kStatusBandHeight);
    QBoxLayout* bandLayout = withoutMargins(new QHBoxLayout(band));
    JvGradient2 = new GradientBand(band);
    JvGradient2->setObjectName(QStringLiteral("JvGradient2"));
    auto* gradientLayout = new QHBoxLayout(JvGradient2);
    gradientLayout->setContentsMargins(6, 2, 6, 2);
    Label31 = makeLabel(defaultStatusText(), "Label31", JvGradient2);
    Label31->setAlignment(Qt::AlignCenter);
    Label31->setWordWrap(true);
    // The label is translucent with a transparent background, so the gradient behind it shows
    // through the white text.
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
    // Filling the background with a black Window colour paints the button panel black beside the
    // gradient.
    closePanel->setAutoFillBackground(true);
    QPalette black = closePanel->palette();
    black.setColor(QPalette::Window, Qt::black);
    closePanel->setPalette(black);
    auto* closeLayout = new QHBoxLayout(closePanel);
    closeLayout->setContentsMargins(6, 0, 6, 0);
    closeLayout->setSpacing(4);
    // Close is wider than the square "?" and "D" buttons and is not an auto-default button either.
    JvXPButton5 = makeButton(QStringLiteral("Close"), "JvXPButton5", closePanel);
    JvXPButton5->setFixedSize(64, 25);
    JvXPButton5->setAutoDefault(false);
    JvXPButton4 = makeSmallBlueButton(QStringLiteral("?"), "JvXPButton4", closePanel);
    JvXPButton6 = makeSmallBlueButton(QStringLiteral("D"), "JvXPButton6", closePanel);
    closeLayout->addWidget(JvXPButton5);
    closeLayout->addWidget(JvXPButton4);
    closeLayout->addWidget(JvXPButton6);
    bandLayout->addWidget(closePanel);
    return band;
}

// ---- hints ------------------------------------------------------------------------------------

void TidemarkControls::setHints() {
    // Each setter only reads pointers already filled by buildControls; the order of the calls does
    // not matter.
    setEnginePickerHints();
    setInputHints();
    AdvStringGrid1->setStatusTip(
        QStringLiteral("Tidemark results.  Results can be saved, reopened and added to."));
    setStatusBandHints();
}

void TidemarkControls::setEnginePickerHints() {
    const QString filterHint = QStringLiteral(
        "Select a Search Engine you would like to poll with the Search Term/URL combination.  Use "
        "the country filter list to narrow down the number of Search Engines displayed.");
    // The filter hint is set on Label1, on ComboBox1 and on their shared filter panel, reached
    // through Label1's parent.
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
}

void TidemarkControls::setInputHints() {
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
    // The depth hint is shared by the label and the spin box, just as the term and URL hints are
    // shared by their labels and boxes.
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
}

void TidemarkControls::setStatusBandHints() {
    // "?" opens help and "D" the demo page, yet their hints say the other's: that is how the
    // program has always read, so the two stay swapped.
    JvXPButton4->setStatusTip(QStringLiteral("Flash Demo page."));
    JvXPButton5->setStatusTip(QStringLiteral("Close"));
    JvXPButton6->setStatusTip(QStringLiteral("Help"));
}

} // namespace tidemark
