#pragma once

#include "exportwizard/ExportCommand.h"
#include "exportwizard/ExportSettings.h"

#include <functional>
#include <string>

#include <QString>

class QWidget;

namespace tidemark {

namespace db {
class Table;
}

// The main window's export wizard component (SMEWizardDlg1): it keeps the settings a finished
// wizard chose for the next export while the program runs, shows the wizard, writes its data set
// to the chosen file with a progress display, reports a failed write itself and opens the written
// file with the desktop's program for it.
class ExportWizard final : public ExportWizardRunner {
public:
    explicit ExportWizard(QWidget* owner);

    // The staging table the wizard writes; it must be open while Execute runs.
    void setDataSet(db::Table* table) { dataSet_ = table; }

    exporting::DataFormats& dataFormats() override { return settings_.options.Formats; }
    void setFileName(const std::string& fileName) override { fileName_ = fileName; }
    std::string fileName() const override { return fileName_; }
    void setSpecificationDir(const std::string& folder) override { specificationDir_ = folder; }
    const std::string& specificationDir() const { return specificationDir_; }
    void Execute() override;

    const ExportSettings& settings() const { return settings_; }

    // Tests: the next Execute shows nothing and acts as if the user chose `format` and
    // `fileName` and finished the wizard (`finish`) or cancelled it.
    static void setNextRun(exporting::ExportFormat format, const QString& fileName, bool finish);
    // Tests: the folder of saved specifications that the last run answered from the queue would
    // have offered.
    static std::string queuedRunSpecificationDir();
    // Tests: files to open go to the recorder instead of the desktop; an empty one restores it.
    static void setOpenRecorder(std::function<void(const QString&)> recorder);
    // Tests: the highest row count the progress display showed during the last write.
    int lastProgress() const { return lastProgress_; }

private:
    void writeExport(const QString& fileName);

    QWidget* owner_;
    db::Table* dataSet_ = nullptr;
    ExportSettings settings_ = ExportSettings::defaults();
    std::string fileName_;
    std::string specificationDir_;
    int lastProgress_ = 0;
};

// Shows the export type dialog modally, owned by `owner`, and destroys it again; the choice it
// was closed with: "Export Labels Only" looked at first, then "Export Links Only", else the HTML
// form.
exporting::ExportKind askExportKind(QWidget* owner);

} // namespace tidemark
