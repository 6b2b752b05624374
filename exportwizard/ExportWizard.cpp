/*
 * Runs the export wizard and writes its result. Execute either shows ExportWizardDialog or takes a
 * one-shot answer queued by tests. It keeps the finished choices in the component and hands the
 * staging table's rows to the chosen format's writer under a progress dialog. The queued answer,
 * the recorded specification folder and the open recorder are function-local statics shared by
 * every ExportWizard instance.
 */
#include "exportwizard/ExportWizard.h"

#include "dialogs/MessageBox.h"
#include "dialogs/QtText.h"
#include "dialogs/TDExportTypeUnit.h"
#include "export/ExportProgress.h"
#include "exportwizard/ExportFormats.h"
#include "exportwizard/ExportStaging.h"
#include "exportwizard/ExportWizardDialog.h"
#include "platform/Exceptions.h"

#include <memory>
#include <optional>

#include <QApplication>
#include <QDesktopServices>
#include <QProgressDialog>
#include <QRadioButton>
#include <QUrl>

namespace tidemark {

namespace {

struct NextRun {
    exporting::ExportFormat format;
    QString fileName;
    bool finish;
};

// Execute resets the answer after taking it, so it serves only the next Execute.
std::optional<NextRun>& nextRun() {
    static std::optional<NextRun> run;
    return run;
}

std::string& queuedSpecificationDir() {
    static std::string folder;
    return folder;
}

std::function<void(const QString&)>& openRecorder() {
    static std::function<void(const QString&)> recorder;
    return recorder;
}

const QString kCaption = QStringLiteral("Tidemark Export");

} // namespace

ExportWizard::ExportWizard(QWidget* owner) : owner_(owner) {}

void ExportWizard::setNextRun(exporting::ExportFormat format, const QString& fileName,
                              bool finish) {
    nextRun() = NextRun{format, fileName, finish};
}

std::string ExportWizard::queuedRunSpecificationDir() {
    return queuedSpecificationDir();
}

void ExportWizard::setOpenRecorder(std::function<void(const QString&)> recorder) {
    openRecorder() = std::move(recorder);
}

void ExportWizard::Execute() {
    ExportSettings chosen = settings_;
    QString file;
    bool finished = false;
    // A queued run changes only the format of the current settings. It records the specification
    // folder a dialog would have been given.
    if (auto& next = nextRun(); next) {
        chosen.format = next->format;
        file = next->fileName;
        finished = next->finish;
        next.reset();
        queuedSpecificationDir() = specificationDir_;
    } else {
        ExportWizardDialog dialog(settings_, qtext(fileName_), qtext(specificationDir_), owner_);
        finished = dialog.exec() == QDialog::Accepted;
        chosen = dialog.settings();
        file = dialog.fileName();
    }
    // A cancelled run keeps the previous settings and file name.
    if (!finished)
        return;
    settings_ = chosen;
    // Only file formats store the name, so a clipboard export leaves the name offered next time
    // alone.
    if (formatEntry(settings_.format).kind == FormatKind::file)
        fileName_ = file.toStdString();
    writeExport(file);
}

void ExportWizard::writeExport(const QString& fileName) {
    lastProgress_ = 0;
    const FormatEntry& format = formatEntry(settings_.format);
    const auto writer = format.makeWriter();
    try {
        exporting::ExportTable table;
        // Without a data set only the column list goes to the writer, with no rows.
        if (dataSet_ != nullptr)
            table = ReadStagingTable(*dataSet_, settings_.selectedColumns());
        else
            table.columns = settings_.selectedColumns();
        // The empty cancel text gives the dialog no cancel button. Its range is the row count, and
        // minimum duration 0 shows it at once.
        QProgressDialog progress(QStringLiteral("Exporting..."), QString(), 0,
                                 static_cast<int>(table.rows.size()), owner_);
        progress.setWindowTitle(kCaption);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        progress.setValue(0);
        // The writer's progress reports reach the dialog while write runs. Excluding user input
        // lets the dialog repaint without the user acting on windows mid-write.
        const exporting::ExportProgressScope scope([&](std::size_t written, std::size_t) {
            progress.setValue(static_cast<int>(written));
            lastProgress_ = std::max(lastProgress_, static_cast<int>(written));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        writer->write(table, settings_.options, fileName.toStdString());
    } catch (const Exception& error) {
        MessageBox::show(owner_, QMessageBox::Critical, kCaption, qtext(error.message()));
        return;
    } catch (const std::exception& error) {
        MessageBox::show(owner_, QMessageBox::Critical, kCaption, QString::fromUtf8(error.what()));
        return;
    }
    if (format.kind == FormatKind::clipboard)
        return;
    if (openRecorder())
        openRecorder()(fileName);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

exporting::ExportKind askExportKind(QWidget* owner) {
    const auto dialog = std::make_unique<TTDExportTypeForm>(owner);
    // exec's result is ignored, so the radio buttons decide however the dialog was closed; the
    // unique_ptr destroys it on return.
    dialog->exec();
    if (dialog->JvRadioButton2->isChecked())
        return exporting::ExportKind::LabelsOnly;
    if (dialog->JvRadioButton1->isChecked())
        return exporting::ExportKind::LinksOnly;
    return exporting::ExportKind::LinksAndLabels;
}

} // namespace tidemark
