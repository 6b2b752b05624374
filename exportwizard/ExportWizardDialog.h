#pragma once

#include "exportwizard/ExportSettings.h"

#include <QWizard>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QTableWidget;

namespace tidemark {

// The export wizard's window: a format page (the nineteen formats, the one of the settings
// preselected), a file page and an options page (columns and titles, separators, the date layout,
// the texts of booleans and numbers, saving and loading specifications). It only collects the
// user's choices; the component that runs it writes the file.
class ExportWizardDialog final : public QWizard {
    Q_OBJECT
public:
    enum PageId { FormatPageId, FilePageId, OptionsPageId };

    ExportWizardDialog(const ExportSettings& settings, const QString& fileName,
                       const QString& specificationDir, QWidget* parent = nullptr);

    // The choices on the pages as they stand; the file name as the file page accepts it.
    ExportSettings settings() const;
    QString fileName() const;

    // The file name with the extension of `format` in place of a known one.
    static QString withExtension(const QString& fileName, exporting::ExportFormat format);

private:
    QWizardPage* makeFormatPage();
    QWizardPage* makeFilePage();
    QWizardPage* makeOptionsPage();
    void showSettings(const ExportSettings& settings);
    exporting::ExportFormat chosenFormat() const;
    // `typed` in the start folder when it names no folder, with the chosen format's extension.
    QString acceptedName(const QString& typed) const;
    void browseFile();
    void saveSpecificationClick();
    void loadSpecificationClick();

    ExportSettings base_;
    QString specificationDir_;
    QString startFolder_;
    QListWidget* formatList_ = nullptr;
    QLineEdit* fileEdit_ = nullptr;
    QTableWidget* columnTable_ = nullptr;
    QCheckBox* addTitle_ = nullptr;
    QLineEdit* separator_ = nullptr;
    QComboBox* recordSeparator_ = nullptr;
    QComboBox* qualifier_ = nullptr;
    QLineEdit* dateSeparator_ = nullptr;
    QComboBox* dateOrder_ = nullptr;
    QCheckBox* fourDigitYear_ = nullptr;
    QCheckBox* leadingZeros_ = nullptr;
    QLineEdit* booleanTrue_ = nullptr;
    QLineEdit* booleanFalse_ = nullptr;
    QLineEdit* thousandSeparator_ = nullptr;
    QLineEdit* decimalSeparator_ = nullptr;
};

} // namespace tidemark
