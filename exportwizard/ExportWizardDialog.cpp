/*
 * Builds the export wizard's three pages in code and moves settings between ExportSettings and the
 * widgets. showSettings fills the pages from a settings value, and settings() reads them back on
 * top of the settings the dialog was opened with. The format list's current row decides both the
 * page after the format page and the extension every accepted file name receives. Names that are
 * typed, browsed or returned go through acceptedName, which resolves them against the folder of
 * the initial file name. Specifications are saved from, and loaded into, the pages as they
 * currently stand.
 */
#include "exportwizard/ExportWizardDialog.h"

#include "dialogs/FileDialog.h"
#include "dialogs/MessageBox.h"
#include "dialogs/QtText.h"
#include "exportwizard/ExportFormats.h"
#include "exportwizard/ExportSettingsFile.h"
#include "platform/Exceptions.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the registration lives in this global
// function. The constructor calls it before loading the logo from the resource.
static void initExportWizardResources() {
    Q_INIT_RESOURCE(dialogs);
}

namespace tidemark {

namespace {

using exporting::ExportFormat;

const QString kCaption = QStringLiteral("Tidemark Export");
// Listed in the order of exporting::DateOrder. The combo index is cast to and from that enum, so
// these entries must stay in step with it.
const char* const kOrderNames[] = {"Month Day Year", "Day Month Year", "Year Month Day",
                                   "Year Day Month", "Day Year Month", "Month Year Day"};

// The clipboard needs no file, so its wizard goes from the format to the options.
class FormatPage final : public QWizardPage {
public:
    explicit FormatPage(std::function<ExportFormat()> chosen) : chosen_(std::move(chosen)) {}
    // QWizard asks this when leaving the page, so the list row current at that moment decides
    // whether the file page is shown.
    int nextId() const override {
        return formatEntry(chosen_()).kind == FormatKind::clipboard
                   ? ExportWizardDialog::OptionsPageId
                   : ExportWizardDialog::FilePageId;
    }

private:
    std::function<ExportFormat()> chosen_;
};

// The file page takes a name without a folder in the folder the wizard started in, and puts the
// format's extension on it, before the wizard goes on: the file written, the file opened
// afterwards and the export folder that follows it are then one and the same.
class FilePage final : public QWizardPage {
public:
    FilePage(QLineEdit* edit, std::function<QString(const QString&)> accepted)
        : edit_(edit), accepted_(std::move(accepted)) {}
    // Entering the page normalizes the name already in the edit, so a carried-over name gets the
    // newly chosen format's extension.
    void initializePage() override { edit_->setText(accepted_(edit_->text())); }
    // A blank edit keeps Next disabled; the textChanged connection in makeFilePage makes the
    // wizard re-check this on every edit.
    bool isComplete() const override { return !edit_->text().trimmed().isEmpty(); }
    bool validatePage() override {
        // Rewrites the edit to the accepted full name before leaving; it never refuses.
        edit_->setText(accepted_(edit_->text()));
        return true;
    }

private:
    QLineEdit* edit_;
    std::function<QString(const QString&)> accepted_;
};

// The options page refuses to finish without a column to export.
class OptionsPage final : public QWizardPage {
public:
    explicit OptionsPage(std::function<bool()> hasColumns) : hasColumns_(std::move(hasColumns)) {}
    // Runs when Finish is pressed; returning false keeps the wizard open on this page.
    bool validatePage() override {
        if (hasColumns_())
            return true;
        MessageBox::show(
            this, QMessageBox::Warning, kCaption,
            QStringLiteral("No column is ticked. Tick at least one column to export."));
        return false;
    }

private:
    std::function<bool()> hasColumns_;
};

} // namespace

ExportWizardDialog::ExportWizardDialog(const ExportSettings& settings, const QString& fileName,
                                       const QString& specificationDir, QWidget* parent)
    : QWizard(parent), base_(settings), specificationDir_(specificationDir),
      startFolder_(QFileInfo(fileName).absolutePath()) {
    initExportWizardResources();
    setObjectName(QStringLiteral("SMEWizardDlg1"));
    setWindowTitle(kCaption);
    setWizardStyle(QWizard::ModernStyle);
    setOption(QWizard::NoBackButtonOnStartPage, true);
    setPixmap(QWizard::LogoPixmap, QPixmap(QStringLiteral(":/dialogs/TidemarkLogo.jpg")));
    // The pages must exist before setText and showSettings, which fill widgets created by the make
    // functions.
    setPage(FormatPageId, makeFormatPage());
    setPage(FilePageId, makeFilePage());
    setPage(OptionsPageId, makeOptionsPage());
    fileEdit_->setText(fileName);
    showSettings(settings);
    resize(640, 520);
}

QWizardPage* ExportWizardDialog::makeFormatPage() {
    auto* page = new FormatPage([this] { return chosenFormat(); });
    page->setObjectName(QStringLiteral("FormatPage"));
    page->setTitle(QStringLiteral("Export format"));
    page->setSubTitle(QStringLiteral("Choose the format of the file to write."));
    formatList_ = new QListWidget(page);
    formatList_->setObjectName(QStringLiteral("FormatList"));
    // Rows follow the order of exportFormats(). chosenFormat and showSettings map between rows and
    // formats by this index.
    for (const FormatEntry& format : exportFormats())
        formatList_->addItem(qtext(format.name));
    // Double-clicking a format acts like Next.
    connect(formatList_, &QListWidget::itemDoubleClicked, this, [this] { next(); });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(formatList_);
    return page;
}

QWizardPage* ExportWizardDialog::makeFilePage() {
    // Created without a parent because the page's constructor needs the pointer. It is reparented
    // below to the page, which then owns it.
    fileEdit_ = new QLineEdit;
    fileEdit_->setObjectName(QStringLiteral("FileNameEdit"));
    auto* page =
        new FilePage(fileEdit_, [this](const QString& name) { return acceptedName(name); });
    page->setObjectName(QStringLiteral("FilePage"));
    page->setTitle(QStringLiteral("File"));
    page->setSubTitle(QStringLiteral("Choose the file to write. A file of that name is replaced."));
    fileEdit_->setParent(page);
    // Without this connection the Next button would not follow isComplete as the user types.
    connect(fileEdit_, &QLineEdit::textChanged, page, &QWizardPage::completeChanged);
    auto* browse = new QPushButton(QStringLiteral("Browse..."), page);
    browse->setObjectName(QStringLiteral("BrowseButton"));
    connect(browse, &QPushButton::clicked, this, &ExportWizardDialog::browseFile);
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("File name:"), page));
    layout->addWidget(fileEdit_, 1);
    layout->addWidget(browse);
    return page;
}

QWizardPage* ExportWizardDialog::makeOptionsPage() {
    auto* page = new OptionsPage([this] { return !settings().selectedColumns().empty(); });
    page->setObjectName(QStringLiteral("OptionsPage"));
    page->setTitle(QStringLiteral("Options"));
    page->setSubTitle(QStringLiteral("Choose the columns and how values are written."));
    page->setFinalPage(true);

    // Starts with no rows; showSettings sets one row per settings column.
    columnTable_ = new QTableWidget(0, 2, page);
    columnTable_->setObjectName(QStringLiteral("ColumnTable"));
    columnTable_->setHorizontalHeaderLabels({QStringLiteral("Column"), QStringLiteral("Title")});
    columnTable_->horizontalHeader()->setStretchLastSection(true);
    columnTable_->verticalHeader()->setVisible(false);

    const auto edit = [page](const char* name) {
        auto* line = new QLineEdit(page);
        line->setObjectName(QLatin1String(name));
        return line;
    };
    const auto check = [page](const char* name, const char* caption) {
        auto* box = new QCheckBox(QLatin1String(caption), page);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    addTitle_ = check("AddTitleCheck", "Write column titles");
    separator_ = edit("SeparatorEdit");
    recordSeparator_ = new QComboBox(page);
    recordSeparator_->setObjectName(QStringLiteral("RecordSeparatorCombo"));
    // Item data holds the characters written. showSettings and settings() match the combo by data,
    // not by caption.
    recordSeparator_->addItem(QStringLiteral("CR LF"), QStringLiteral("\r\n"));
    recordSeparator_->addItem(QStringLiteral("LF"), QStringLiteral("\n"));
    recordSeparator_->addItem(QStringLiteral("CR"), QStringLiteral("\r"));
    qualifier_ = new QComboBox(page);
    qualifier_->setObjectName(QStringLiteral("QualifierCombo"));
    // The none entry carries an empty string as its qualifier.
    qualifier_->addItem(QStringLiteral("(none)"), QString());
    qualifier_->addItem(QStringLiteral("\""), QStringLiteral("\""));
    qualifier_->addItem(QStringLiteral("'"), QStringLiteral("'"));
    dateSeparator_ = edit("DateSeparatorEdit");
    // One character only, because the format settings hold a single char.
    dateSeparator_->setMaxLength(1);
    dateOrder_ = new QComboBox(page);
    dateOrder_->setObjectName(QStringLiteral("DateOrderCombo"));
    for (const char* name : kOrderNames)
        dateOrder_->addItem(QLatin1String(name));
    fourDigitYear_ = check("FourDigitYearCheck", "Four-digit year");
    leadingZeros_ = check("LeadingZerosCheck", "Leading zeros in dates");
    booleanTrue_ = edit("BooleanTrueEdit");
    booleanFalse_ = edit("BooleanFalseEdit");
    thousandSeparator_ = edit("ThousandSeparatorEdit");
    decimalSeparator_ = edit("DecimalSeparatorEdit");

    auto* form = new QFormLayout;
    form->addRow(addTitle_);
    form->addRow(QStringLiteral("Field separator:"), separator_);
    form->addRow(QStringLiteral("Record separator:"), recordSeparator_);
    form->addRow(QStringLiteral("Text qualifier:"), qualifier_);
    form->addRow(QStringLiteral("Date separator:"), dateSeparator_);
    form->addRow(QStringLiteral("Date order:"), dateOrder_);
    form->addRow(fourDigitYear_);
    form->addRow(leadingZeros_);
    form->addRow(QStringLiteral("True:"), booleanTrue_);
    form->addRow(QStringLiteral("False:"), booleanFalse_);
    form->addRow(QStringLiteral("Thousand separator:"), thousandSeparator_);
    form->addRow(QStringLiteral("Decimal separator:"), decimalSeparator_);

    auto* save = new QPushButton(QStringLiteral("Save Specification..."), page);
    save->setObjectName(QStringLiteral("SaveSpecificationButton"));
    connect(save, &QPushButton::clicked, this, &ExportWizardDialog::saveSpecificationClick);
    auto* load = new QPushButton(QStringLiteral("Load Specification..."), page);
    load->setObjectName(QStringLiteral("LoadSpecificationButton"));
    connect(load, &QPushButton::clicked, this, &ExportWizardDialog::loadSpecificationClick);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(load);
    buttons->addStretch();

    auto* grid = new QGridLayout(page);
    grid->addWidget(columnTable_, 0, 0);
    grid->addLayout(form, 0, 1);
    grid->addLayout(buttons, 1, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    return page;
}

void ExportWizardDialog::showSettings(const ExportSettings& settings) {
    const auto formats = exportFormats();
    // Selects the last list entry whose format matches. With no match, the current row stays as it
    // was.
    for (std::size_t i = 0; i < formats.size(); ++i)
        if (formats[i].format == settings.format)
            formatList_->setCurrentRow(static_cast<int>(i));
    columnTable_->setRowCount(static_cast<int>(settings.columns.size()));
    for (int r = 0; r < static_cast<int>(settings.columns.size()); ++r) {
        const ExportColumnChoice& choice = settings.columns[static_cast<std::size_t>(r)];
        auto* field = new QTableWidgetItem(qtext(choice.column.field));
        // The field cell is checkable but not editable; the title cell keeps default flags, so the
        // user can edit it.
        field->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        field->setCheckState(choice.selected ? Qt::Checked : Qt::Unchecked);
        columnTable_->setItem(r, 0, field);
        columnTable_->setItem(r, 1, new QTableWidgetItem(qtext(choice.column.title)));
    }
    columnTable_->resizeColumnToContents(0);
    const exporting::ExportOptions& o = settings.options;
    addTitle_->setChecked(o.AddTitle);
    separator_->setText(qtext(o.Separator));
    const int record = recordSeparator_->findData(qtext(o.RecordSeparator));
    // A separator or qualifier the combo does not offer falls back to the first entry: CR LF, or
    // no qualifier.
    recordSeparator_->setCurrentIndex(record < 0 ? 0 : record);
    const int qualifier = qualifier_->findData(qtext(o.TextQualifier));
    qualifier_->setCurrentIndex(qualifier < 0 ? 0 : qualifier);
    dateSeparator_->setText(qtext(std::string(1, o.Formats.DateSeparator)));
    dateOrder_->setCurrentIndex(static_cast<int>(o.Formats.Order));
    fourDigitYear_->setChecked(o.Formats.FourDigitYear);
    leadingZeros_->setChecked(o.Formats.LeadingZerosInDate);
    booleanTrue_->setText(qtext(o.Formats.BooleanTrue));
    booleanFalse_->setText(qtext(o.Formats.BooleanFalse));
    thousandSeparator_->setText(qtext(o.Formats.ThousandSeparator));
    decimalSeparator_->setText(qtext(o.Formats.DecimalSeparator));
}

ExportFormat ExportWizardDialog::chosenFormat() const {
    const int row = formatList_->currentRow();
    const auto formats = exportFormats();
    // With no row selected, the format of the settings the dialog was opened with is kept.
    return row >= 0 && row < static_cast<int>(formats.size())
               ? formats[static_cast<std::size_t>(row)].format
               : base_.format;
}

ExportSettings ExportWizardDialog::settings() const {
    // Starting from base_ keeps every setting that no page shows.
    ExportSettings settings = base_;
    settings.format = chosenFormat();
    // Table rows and settings columns are paired by position; extra rows on either side are
    // ignored.
    for (int r = 0; r < columnTable_->rowCount() && r < static_cast<int>(settings.columns.size());
         ++r) {
        ExportColumnChoice& choice = settings.columns[static_cast<std::size_t>(r)];
        choice.selected = columnTable_->item(r, 0)->checkState() == Qt::Checked;
        choice.column.title = columnTable_->item(r, 1)->text().toStdString();
    }
    exporting::ExportOptions& o = settings.options;
    o.AddTitle = addTitle_->isChecked();
    o.Separator = separator_->text().toStdString();
    o.RecordSeparator = recordSeparator_->currentData().toString().toStdString();
    o.TextQualifier = qualifier_->currentData().toString().toStdString();
    const std::string dateSeparator = dateSeparator_->text().toStdString();
    // An empty edit, or one holding more than one byte, keeps the separator from base_. A
    // non-ASCII character is several bytes in UTF-8.
    if (dateSeparator.size() == 1)
        o.Formats.DateSeparator = dateSeparator.front();
    // The cast relies on kOrderNames listing the enum's values in order.
    o.Formats.Order = static_cast<exporting::DateOrder>(dateOrder_->currentIndex());
    o.Formats.FourDigitYear = fourDigitYear_->isChecked();
    o.Formats.LeadingZerosInDate = leadingZeros_->isChecked();
    o.Formats.BooleanTrue = booleanTrue_->text().toStdString();
    o.Formats.BooleanFalse = booleanFalse_->text().toStdString();
    o.Formats.ThousandSeparator = thousandSeparator_->text().toStdString();
    o.Formats.DecimalSeparator = decimalSeparator_->text().toStdString();
    return settings;
}

QString ExportWizardDialog::fileName() const {
    return acceptedName(fileEdit_->text());
}

QString ExportWizardDialog::acceptedName(const QString& typed) const {
    // Example: start folder /data, typed " sub/../report.htm " for a format whose extension is
    // csv. It is trimmed, resolved to /data/sub/../report.htm, cleaned to /data/report.htm, and
    // given csv in place of htm: /data/report.csv. An absolute name ignores the start folder; an
    // empty one stays empty.
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return name;
    return withExtension(QDir::cleanPath(QDir(startFolder_).absoluteFilePath(name)),
                         chosenFormat());
}

namespace {

// An extension of one of the formats, or the short form of HTML's, that a new format's replaces.
bool isFormatExtension(const QString& suffix) {
    const auto same = [&suffix](std::string_view extension) {
        // Compared case-insensitively; empty extensions never match.
        return !extension.empty() && qtext(extension).compare(suffix, Qt::CaseInsensitive) == 0;
    };
    const auto formats = exportFormats();
    return same("htm") || std::any_of(formats.begin(), formats.end(),
                                      [&](const FormatEntry& f) { return same(f.extension); });
}

} // namespace

QString ExportWizardDialog::withExtension(const QString& fileName, ExportFormat format) {
    const QString extension = qtext(formatEntry(format).extension);
    // A format without an extension leaves the name as it is.
    if (extension.isEmpty() || fileName.isEmpty())
        return fileName;
    QString base = fileName;
    const QString suffix = QFileInfo(fileName).suffix();
    // Only a known suffix is replaced, together with its dot. For extension csv, report.HTM
    // becomes report.csv, while notes.v2 becomes notes.v2.csv when v2 is no format's extension.
    if (!suffix.isEmpty() && isFormatExtension(suffix))
        base.chop(suffix.size() + 1);
    return base + QLatin1Char('.') + extension;
}

void ExportWizardDialog::browseFile() {
    const QFileInfo current(acceptedName(fileEdit_->text()));
    FileDialog::Request request;
    request.mode = FileDialog::Mode::save;
    request.title = kCaption;
    // Opens in the start folder when nothing is typed, else in the folder of the accepted name.
    request.folder = current.fileName().isEmpty() ? startFolder_ : current.absolutePath();
    request.fileName = current.fileName();
    const QString chosen = FileDialog::show(this, request);
    // The picked name is normalized too, so the format's extension is applied even to a name
    // chosen in the file dialog.
    if (!chosen.isEmpty())
        fileEdit_->setText(acceptedName(chosen));
}

namespace {

QString askSpecificationFile(QWidget* parent, const QString& folder, bool save) {
    const QString filter =
        QStringLiteral("Export specifications (*.%1)").arg(QLatin1String(kSpecificationExtension));
    return save ? FileDialog::getSaveFileName(parent, kCaption, folder, filter)
                : FileDialog::getOpenFileName(parent, kCaption, folder, filter);
}

} // namespace

void ExportWizardDialog::saveSpecificationClick() {
    QString name = askSpecificationFile(this, specificationDir_, true);
    if (name.isEmpty())
        return;
    // Adds the specification extension only when the name has no suffix; any other suffix is kept.
    if (QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + QLatin1String(kSpecificationExtension);
    try {
        // Saves the choices as shown on the pages, not base_. A failure is reported and the wizard
        // stays open.
        saveSpecification(name.toStdString(), settings());
    } catch (const Exception& error) {
        MessageBox::show(this, QMessageBox::Critical, kCaption, qtext(error.message()));
    }
}

void ExportWizardDialog::loadSpecificationClick() {
    const QString name = askSpecificationFile(this, specificationDir_, false);
    if (name.isEmpty())
        return;
    try {
        // The current page values are the base, so settings the file leaves out keep what the
        // pages show. The result replaces the page contents, while base_ stays as it was. A failed
        // load throws before showSettings, leaving the pages untouched.
        showSettings(loadSpecification(name.toStdString(), settings()));
    } catch (const Exception& error) {
        MessageBox::show(this, QMessageBox::Critical, kCaption, qtext(error.message()));
    }
}

} // namespace tidemark
