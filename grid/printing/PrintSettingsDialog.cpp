/*
 * Builds the print settings dialog as nine tabbed pages of widgets, puts a PrintSettings into them
 * and reads it back. The constructor creates every widget through the page builders, then
 * showSettings fills them and also keeps the given settings in base_; settings() starts from base_
 * and overwrites each field a page shows, so fields without a widget pass through unchanged.
 * Lengths are stored in tenths of a millimetre and shown in inches with three decimals. The save
 * and load buttons write the shown values to a chosen file or read one back into the pages,
 * reporting failures in a warning box.
 */
#include "grid/printing/PrintSettingsDialog.h"

#include "dialogs/FileDialog.h"
#include "dialogs/MessageBox.h"
#include "platform/Exceptions.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tidemark {

namespace {

// One filter for both file dialogs: settings files first, any file as the fallback.
const QString kIniFilter = QStringLiteral("Settings files (*.ini);;All files (*)");

// Wraps a layout in a new page widget; the stretch below keeps the rows at the top of the tab
// instead of spreading them over its height.
QWidget* pageWith(QLayout* layout) {
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    outer->addLayout(layout);
    outer->addStretch();
    return page;
}

// A spin box would show and read the desktop language's digits and decimal sign; its numbers are
// written as every other number of the program is, in decimal text with a point.
QDoubleSpinBox* decimalBox() {
    auto* box = new QDoubleSpinBox;
    box->setLocale(QLocale::c());
    return box;
}

} // namespace

// Tenths of a millimetre to inches, rounded to the three decimals the length boxes show; 254
// tenths make an inch, so 250 gives 0.98425 and shows as 0.984.
double PrintSettingsDialog::inchesOf(int tenths) {
    return std::round(tenths / 254.0 * 1000.0) / 1000.0;
}

// Back to whole tenths: 0.984 in gives lround(249.936) = 250, and 1.000 in gives 254.
int PrintSettingsDialog::tenthsOf(double inches) {
    return static_cast<int>(std::lround(inches * 254.0));
}

// base_ is set here and again by showSettings at the end, which can only run once every page
// builder has created its widgets.
PrintSettingsDialog::PrintSettingsDialog(const PrintSettings& settings, QWidget* parent)
    : QDialog(parent), base_(settings) {
    setWindowTitle(QStringLiteral("Print settings"));
    pages_ = new QTabWidget(this);
    pages_->setUsesScrollButtons(false); // every page name in sight
    pages_->addTab(bordersPage(), QStringLiteral("Borders"));
    pages_->addTab(generalPage(), QStringLiteral("General"));
    pages_->addTab(fontsPage(), QStringLiteral("Fonts"));
    pages_->addTab(dateTimePage(), QStringLiteral("Date and time"));
    pages_->addTab(titlePage(), QStringLiteral("Title"));
    pages_->addTab(pagesPage(), QStringLiteral("Pages"));
    pages_->addTab(marginsPage(), QStringLiteral("Margins"));
    pages_->addTab(spacingPage(), QStringLiteral("Spacing"));
    pages_->addTab(orientationPage(), QStringLiteral("Orientation"));

    save_ = new QPushButton(QStringLiteral("&Save settings"), this);
    load_ = new QPushButton(QStringLiteral("&Load settings"), this);
    connect(save_, &QPushButton::clicked, this, &PrintSettingsDialog::saveToFile);
    connect(load_, &QPushButton::clicked, this, &PrintSettingsDialog::loadFromFile);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(save_);
    bottom->addWidget(load_);
    bottom->addStretch();
    bottom->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(bottom);
    // Must stay last: it fills widgets that the page builders above create.
    showSettings(settings);
}

// The item order must follow PrintPosition's values, because showSettings and settings() cast
// straight between the combo index and the enum.
QComboBox* PrintSettingsDialog::positionBox() {
    auto* box = new QComboBox;
    box->addItems({QStringLiteral("None"), QStringLiteral("Top left"), QStringLiteral("Top centre"),
                   QStringLiteral("Top right"), QStringLiteral("Bottom left"),
                   QStringLiteral("Bottom centre"), QStringLiteral("Bottom right")});
    return box;
}

// Three decimals in steps of 0.1 in; setValue clamps to the range, so a stored length beyond it
// shows at the top end and then reads back as changed.
QDoubleSpinBox* PrintSettingsDialog::lengthBox() {
    auto* box = decimalBox();
    box->setDecimals(3);
    box->setRange(0, 19.685); // half a metre
    box->setSingleStep(0.1);
    box->setSuffix(QStringLiteral(" in"));
    return box;
}

// Each call makes new widgets, so every font row owns its own family box, size box from 1 to 200
// pt with one decimal, and two style check boxes.
PrintSettingsDialog::FontEditor PrintSettingsDialog::fontEditor() {
    FontEditor editor{new QFontComboBox, decimalBox(), new QCheckBox(QStringLiteral("Bold")),
                      new QCheckBox(QStringLiteral("Italic"))};
    editor.size->setRange(1, 200);
    editor.size->setDecimals(1);
    editor.size->setSuffix(QStringLiteral(" pt"));
    return editor;
}

// Once the layout places them, the three radio buttons share the page widget as parent, which
// makes them exclusive; the style combo's order must follow BorderStyle's values for the index
// casts.
QWidget* PrintSettingsDialog::bordersPage() {
    bordersNone_ = new QRadioButton(QStringLiteral("No borders"));
    bordersNone_->setObjectName(QStringLiteral("bordersNone"));
    bordersSingle_ = new QRadioButton(QStringLiteral("Single lines around every cell"));
    bordersDouble_ = new QRadioButton(QStringLiteral("Double lines around every cell"));
    borderStyle_ = new QComboBox;
    borderStyle_->addItems(
        {QStringLiteral("Solid"), QStringLiteral("Dashed"), QStringLiteral("Dotted")});
    auto* form = new QFormLayout;
    form->addRow(bordersNone_);
    form->addRow(bordersSingle_);
    form->addRow(bordersDouble_);
    form->addRow(QStringLiteral("Line style:"), borderStyle_);
    return pageWith(form);
}

QWidget* PrintSettingsDialog::generalPage() {
    centered_ = new QCheckBox(QStringLiteral("Centre the table on the page"));
    repeatHeader_ = new QCheckBox(QStringLiteral("Repeat the header row on every page"));
    autoSize_ = new QCheckBox(QStringLiteral("Size columns to their contents"));
    // Items in FitToPage's order, as the index is cast straight to that enum and back.
    fitToPage_ = new QComboBox;
    fitToPage_->addItems({QStringLiteral("Never"), QStringLiteral("Shrink when wider"),
                          QStringLiteral("Grow when narrower"), QStringLiteral("Always")});
    jobName_ = new QLineEdit;
    auto* form = new QFormLayout;
    form->addRow(centered_);
    form->addRow(repeatHeader_);
    form->addRow(autoSize_);
    form->addRow(QStringLiteral("Fit to page width:"), fitToPage_);
    form->addRow(QStringLiteral("Job name:"), jobName_);
    return pageWith(form);
}

QWidget* PrintSettingsDialog::fontsPage() {
    cellFont_ = fontEditor();
    headerFont_ = fontEditor();
    titleFont_ = fontEditor();
    footerFont_ = fontEditor();
    auto* grid = new QGridLayout;
    int row = 0;
    // Each pair copies a FontEditor, which holds only widget pointers, so the copies place the
    // same widgets the members point to: one grid row per font, with columns for label, family,
    // size, bold and italic.
    for (const auto& [name, editor] : {std::pair{QStringLiteral("Cells:"), cellFont_},
                                       {QStringLiteral("Header row:"), headerFont_},
                                       {QStringLiteral("Title, date and time:"), titleFont_},
                                       {QStringLiteral("Footer:"), footerFont_}}) {
        grid->addWidget(new QLabel(name), row, 0);
        grid->addWidget(editor.family, row, 1);
        grid->addWidget(editor.size, row, 2);
        grid->addWidget(editor.bold, row, 3);
        grid->addWidget(editor.italic, row, 4);
        ++row;
    }
    return pageWith(grid);
}

QWidget* PrintSettingsDialog::dateTimePage() {
    datePosition_ = positionBox();
    dateFormat_ = new QLineEdit;
    dateFormat_->setPlaceholderText(QStringLiteral("the short date format"));
    timePosition_ = positionBox();
    timeFormat_ = new QLineEdit;
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Date position:"), datePosition_);
    form->addRow(QStringLiteral("Date format:"), dateFormat_);
    form->addRow(QStringLiteral("Time position:"), timePosition_);
    form->addRow(QStringLiteral("Time format:"), timeFormat_);
    return pageWith(form);
}

QWidget* PrintSettingsDialog::titlePage() {
    titlePosition_ = positionBox();
    title_ = new QPlainTextEdit;
    // Lines are not wrapped on screen, so each line the user sees is one line of the stored text.
    title_->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Position:"), titlePosition_);
    form->addRow(QStringLiteral("Lines:"), title_);
    return pageWith(form);
}

QWidget* PrintSettingsDialog::pagesPage() {
    pageNumberPosition_ = positionBox();
    pageSeparator_ = new QLineEdit;
    pagePrefix_ = new QLineEdit;
    pageSuffix_ = new QLineEdit;
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Page number position:"), pageNumberPosition_);
    form->addRow(QStringLiteral("Between page and count:"), pageSeparator_);
    form->addRow(QStringLiteral("Before the number:"), pagePrefix_);
    form->addRow(QStringLiteral("After the number:"), pageSuffix_);
    return pageWith(form);
}

QWidget* PrintSettingsDialog::marginsPage() {
    topMargin_ = lengthBox();
    bottomMargin_ = lengthBox();
    leftMargin_ = lengthBox();
    rightMargin_ = lengthBox();
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Top:"), topMargin_);
    form->addRow(QStringLiteral("Bottom:"), bottomMargin_);
    form->addRow(QStringLiteral("Left:"), leftMargin_);
    form->addRow(QStringLiteral("Right:"), rightMargin_);
    return pageWith(form);
}

QWidget* PrintSettingsDialog::spacingPage() {
    titleSpacing_ = lengthBox();
    columnSpacing_ = lengthBox();
    rowSpacing_ = lengthBox();
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Below the title:"), titleSpacing_);
    form->addRow(QStringLiteral("Extra column width:"), columnSpacing_);
    form->addRow(QStringLiteral("Extra row height:"), rowSpacing_);
    return pageWith(form);
}

QWidget* PrintSettingsDialog::orientationPage() {
    portrait_ = new QRadioButton(QStringLiteral("Portrait"));
    landscape_ = new QRadioButton(QStringLiteral("Landscape"));
    auto* form = new QFormLayout;
    form->addRow(portrait_);
    form->addRow(landscape_);
    return pageWith(form);
}

// setCurrentFont alone may settle on a different installed family; setEditText puts the stored
// name back into the text, and fontOf reads that text, so a family that is not installed survives
// the round trip.
void PrintSettingsDialog::showFont(const FontEditor& editor, const PrintFont& font) {
    editor.family->setCurrentFont(QFont(font.family));
    editor.family->setEditText(font.family);
    editor.size->setValue(font.pointSize);
    editor.bold->setChecked(font.bold);
    editor.italic->setChecked(font.italic);
}

PrintFont PrintSettingsDialog::fontOf(const FontEditor& editor) {
    return PrintFont{editor.family->currentText(), editor.size->value(), editor.bold->isChecked(),
                     editor.italic->isChecked()};
}

// Also replaces base_, so a loaded file changes the fields no page shows as well as the shown
// ones. A border or orientation value matching none of the radio buttons leaves them all
// unchecked.
void PrintSettingsDialog::showSettings(const PrintSettings& s) {
    base_ = s;
    bordersNone_->setChecked(s.borders == BorderLines::None);
    bordersSingle_->setChecked(s.borders == BorderLines::Single);
    bordersDouble_->setChecked(s.borders == BorderLines::Double);
    borderStyle_->setCurrentIndex(static_cast<int>(s.borderStyle));
    centered_->setChecked(s.centered);
    repeatHeader_->setChecked(s.repeatHeaderRow);
    autoSize_->setChecked(s.autoSizeColumns);
    fitToPage_->setCurrentIndex(static_cast<int>(s.fitToPage));
    jobName_->setText(s.jobName);
    showFont(cellFont_, s.cellFont);
    showFont(headerFont_, s.headerFont);
    showFont(titleFont_, s.titleFont);
    showFont(footerFont_, s.footerFont);
    datePosition_->setCurrentIndex(static_cast<int>(s.datePosition));
    dateFormat_->setText(s.dateFormat);
    timePosition_->setCurrentIndex(static_cast<int>(s.timePosition));
    timeFormat_->setText(s.timeFormat);
    titlePosition_->setCurrentIndex(static_cast<int>(s.titlePosition));
    title_->setPlainText(s.title);
    pageNumberPosition_->setCurrentIndex(static_cast<int>(s.pageNumberPosition));
    pageSeparator_->setText(s.pageNumberSeparator);
    pagePrefix_->setText(s.pagePrefix);
    pageSuffix_->setText(s.pageSuffix);
    topMargin_->setValue(inchesOf(s.topMargin));
    bottomMargin_->setValue(inchesOf(s.bottomMargin));
    leftMargin_->setValue(inchesOf(s.leftMargin));
    rightMargin_->setValue(inchesOf(s.rightMargin));
    titleSpacing_->setValue(inchesOf(s.titleSpacing));
    columnSpacing_->setValue(inchesOf(s.columnSpacing));
    rowSpacing_->setValue(inchesOf(s.rowSpacing));
    portrait_->setChecked(s.orientation == QPageLayout::Portrait);
    landscape_->setChecked(s.orientation == QPageLayout::Landscape);
}

PrintSettings PrintSettingsDialog::settings() const {
    PrintSettings s = base_;
    // With none of the three checked, the borders read back as Single.
    s.borders = bordersNone_->isChecked()     ? BorderLines::None
                : bordersDouble_->isChecked() ? BorderLines::Double
                                              : BorderLines::Single;
    s.borderStyle = static_cast<BorderStyle>(borderStyle_->currentIndex());
    s.centered = centered_->isChecked();
    s.repeatHeaderRow = repeatHeader_->isChecked();
    s.autoSizeColumns = autoSize_->isChecked();
    s.fitToPage = static_cast<FitToPage>(fitToPage_->currentIndex());
    s.jobName = jobName_->text();
    s.cellFont = fontOf(cellFont_);
    s.headerFont = fontOf(headerFont_);
    s.titleFont = fontOf(titleFont_);
    s.footerFont = fontOf(footerFont_);
    s.datePosition = static_cast<PrintPosition>(datePosition_->currentIndex());
    s.dateFormat = dateFormat_->text();
    s.timePosition = static_cast<PrintPosition>(timePosition_->currentIndex());
    s.timeFormat = timeFormat_->text();
    s.titlePosition = static_cast<PrintPosition>(titlePosition_->currentIndex());
    s.title = title_->toPlainText();
    s.pageNumberPosition = static_cast<PrintPosition>(pageNumberPosition_->currentIndex());
    s.pageNumberSeparator = pageSeparator_->text();
    s.pagePrefix = pagePrefix_->text();
    s.pageSuffix = pageSuffix_->text();
    // A length the user did not touch keeps its exact value in tenths of a millimetre.
    const auto length = [](const QDoubleSpinBox* box, int before) {
        // 0.0005 is half the last shown decimal, so any value the box merely rounded from `before`
        // counts as untouched; for example 250 shows as 0.984 and keeps 250 exactly, while typing
        // 1.000 gives 254.
        return std::abs(box->value() - inchesOf(before)) < 0.0005 ? before : tenthsOf(box->value());
    };
    s.topMargin = length(topMargin_, base_.topMargin);
    s.bottomMargin = length(bottomMargin_, base_.bottomMargin);
    s.leftMargin = length(leftMargin_, base_.leftMargin);
    s.rightMargin = length(rightMargin_, base_.rightMargin);
    s.titleSpacing = length(titleSpacing_, base_.titleSpacing);
    s.columnSpacing = length(columnSpacing_, base_.columnSpacing);
    s.rowSpacing = length(rowSpacing_, base_.rowSpacing);
    // Anything but a checked Landscape, including neither button checked, reads as portrait.
    s.orientation = landscape_->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
    return s;
}

bool PrintSettingsDialog::edit(PrintSettings& settings, QWidget* parent) {
    // A modal run on a stack dialog; `settings` is written only after OK, so Cancel or closing the
    // window leaves it as it was.
    PrintSettingsDialog dialog(settings, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = dialog.settings();
    return true;
}

void PrintSettingsDialog::saveToFile() {
    const QString path =
        FileDialog::getSaveFileName(this, QStringLiteral("Save settings"), {}, kIniFilter);
    // An empty path means the user cancelled the file dialog.
    if (path.isEmpty())
        return;
    try {
        // Saves what the pages show now, including edits not yet confirmed with OK; only the
        // program's Exception type is caught and shown.
        savePrintSettings(settings(), path);
    } catch (const Exception& error) {
        MessageBox::show(this, QMessageBox::Warning, QStringLiteral("Save settings"),
                         QString::fromStdString(error.what()));
    }
}

void PrintSettingsDialog::loadFromFile() {
    const QString path =
        FileDialog::getOpenFileName(this, QStringLiteral("Load settings"), {}, kIniFilter);
    if (path.isEmpty())
        return;
    try {
        // The values shown now go along with the path, and the result replaces every page and
        // base_; when loading throws, showSettings never runs and the pages stay as they were.
        showSettings(loadPrintSettings(path, settings()));
    } catch (const Exception& error) {
        MessageBox::show(this, QMessageBox::Warning, QStringLiteral("Load settings"),
                         QString::fromStdString(error.what()));
    }
}

} // namespace tidemark
