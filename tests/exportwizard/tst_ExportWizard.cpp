/*
 * Qt tests of the export wizard dialog and of the PDF and clipboard writers. The wizard tests
 * drive the real dialog through `test::onNextModal`, which hands over the window once it opens.
 * `part` finds widgets there by object name, `next` steps through the format, file and options
 * pages, and `accept` or `reject` ends the run. `MessageBox` and `FileDialog` test hooks supply
 * answers and record what was shown, and `ExportWizard::setNextRun` skips the dialog with a fixed
 * format and target. An open recorder installed once collects the files the wizard would open, and
 * `init` clears it and the hooks before each test. The PDF tests read documents back with
 * pdftotext and check pagination, ligatures, links, long names, locales and full disks.
 */
#include "dialogs/FileDialog.h"
#include "dialogs/Look.h"
#include "dialogs/MessageBox.h"
#include "engine/script/ExportStagingTable.h"
#include "exportwizard/ClipboardWriter.h"
#include "exportwizard/ExportCommand.h"
#include "exportwizard/ExportSettingsFile.h"
#include "exportwizard/ExportWizard.h"
#include "exportwizard/ExportWizardDialog.h"
#include "exportwizard/PdfWriter.h"
#include "platform/Exceptions.h"
#include "platform/tables/Database.h"
#include "platform/tables/Session.h"
#include "platform/tables/Table.h"
#include "tests/export/ExportSamples.h"
#include "tests/exportwizard/ExportTestSupport.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/FullDisk.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/LongNames.h"
#include "tests/support/ProcessLocale.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/StaleEntries.h"
#include "tests/support/TableFixtures.h"
#include "tests/support/TestPaths.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

#include <sys/stat.h>

using namespace tidemark;
using exporting::ExportFormat;

namespace {

// A PDF with its creation time and its document identity blanked out.
std::string withoutMomentAndIdentity(std::string pdf) {
    // Four kinds of varying text are blanked: PDF date strings in parentheses, the /ID pair of hex
    // strings, ISO-style timestamps and uuid values. Each match becomes the same underscore, so
    // two documents made at different moments compare equal.
    for (const std::regex& varying : {std::regex(R"(\(D:[0-9+\-Z']+\))"),
                                      std::regex(R"(/ID \[<[0-9a-fA-F]*> *<[0-9a-fA-F]*>\])"),
                                      std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+\-Z0-9:]*)"),
                                      std::regex(R"(uuid:[0-9a-fA-F\-]+)")})
        pdf = std::regex_replace(pdf, varying, "_");
    return pdf;
}

} // namespace

namespace {

// Aborts the whole run with `qFatal` when a widget is missing. This keeps a renamed widget from
// reaching the test as a null pointer.
template <typename Widget> Widget* part(const QWidget* window, const char* name) {
    auto* found = window->findChild<Widget*>(QLatin1String(name));
    if (found == nullptr)
        qFatal("the wizard has no %s", name);
    return found;
}

QString path(const std::filesystem::path& file) {
    return QString::fromStdString(file.string());
}

// A staging table holding three result rows, open as the export command leaves it for the wizard.
class StagedRows final {
public:
    // Only creates the empty staging table and names it. `RunExportCommand` fills and opens it in
    // each test.
    StagedRows() {
        test::writeTable(dir_.path(), export_staging_table::definition(), {});
        database_.setDirectory(dir_.path());
        table_.setTableName(export_staging_table::tableName);
    }
    db::Table& table() { return table_; }
    const test::TempDir& dir() const { return dir_; }

private:
    test::TempDir dir_;
    db::Session session_;
    db::Database database_{session_};
    db::Table table_{database_, "TDTable"};
};

// Makes `folder` the program's current folder while it lives, so that a name without a folder
// cannot land among the test's own files.
class CurrentFolder final {
public:
    // Saves the current folder before changing it. The destructor restores it, and copying is
    // deleted so the restore happens exactly once.
    explicit CurrentFolder(const std::filesystem::path& folder)
        : before_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolder() { std::filesystem::current_path(before_); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::filesystem::path before_;
};

// Built once and kept for every test, so the returned reference stays valid across runs.
const ResultsModel& threeRows() {
    static const ResultsModel grid = test::gridWithRows(
        {{"3/5/2026", 7, 1, "b.test"}, {"12/31/2025", 2, 1, "a.test"}, {"1/2/2026", 30, 3, "c"}});
    return grid;
}

} // namespace

class TestExportWizard final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        look::applyApplicationLook(*qApp);
        // Installed for the whole run. Every file the wizard opens after a successful export is
        // appended to `opened_` rather than opened.
        ExportWizard::setOpenRecorder([this](const QString& file) { opened_.append(file); });
    }
    // Runs before each test, so shown messages, file dialogs and opened files never leak from one
    // test into the next.
    void init() {
        opened_.clear();
        MessageBox::resetTestHooks();
        FileDialog::resetTestHooks();
    }

    // The real wizard, page by page: caption, logo, the nineteen formats with HTML preselected,
    // the start name with HTML's extension, the options as the program sets them.
    void theWizardOffersTheProgramsSettingsAndWritesTheChosenFile() {
        StagedRows staged;
        std::string folder = path(staged.dir().path() / "out").toStdString();
        std::filesystem::create_directory(folder);
        ExportWizard wizard(nullptr);
        wizard.setDataSet(&staged.table());
        QStringList formats;
        QString startName;
        bool logo = false;
        QString separator;
        QString record;
        QString qualifier;
        bool titles = false;
        QStringList columnTitles;
        // Runs once the wizard's dialog opens inside `RunExportCommand` below. The values it
        // captures are checked after the command returns.
        test::onNextModal([&](QWidget* window) {
            auto* wizardDialog = qobject_cast<ExportWizardDialog*>(window);
            QVERIFY(wizardDialog != nullptr);
            QCOMPARE(window->windowTitle(), QStringLiteral("Tidemark Export"));
            logo = !wizardDialog->pixmap(QWizard::LogoPixmap).isNull();
            auto* list = part<QListWidget>(window, "FormatList");
            for (int i = 0; i < list->count(); ++i)
                formats << list->item(i)->text();
            // The preselected item is appended as a marked entry after the list, so one comparison
            // checks both the order and the preselection.
            formats << QStringLiteral("current:") + list->currentItem()->text();
            test::saveScreenshot(window, QStringLiteral("ExportWizardFormat"));
            // Moves from the format page to the file page. The next call reaches the options page.
            wizardDialog->next();
            startName = part<QLineEdit>(window, "FileNameEdit")->text();
            test::saveScreenshot(window, QStringLiteral("ExportWizardFile"));
            wizardDialog->next();
            separator = part<QLineEdit>(window, "SeparatorEdit")->text();
            record = part<QComboBox>(window, "RecordSeparatorCombo")->currentText();
            qualifier = part<QComboBox>(window, "QualifierCombo")->currentText();
            titles = part<QCheckBox>(window, "AddTitleCheck")->isChecked();
            auto* columns = part<QTableWidget>(window, "ColumnTable");
            for (int r = 0; r < columns->rowCount(); ++r)
                columnTitles << columns->item(r, 1)->text();
            test::saveScreenshot(window, QStringLiteral("ExportWizardOptions"));
            // Accepting writes the file and returns control to the command.
            wizardDialog->accept();
        });
        RunExportCommand([] { return exporting::ExportKind::LinksOnly; },
                         ExportContext{staged.table(), threeRows(), wizard, folder,
                                       "/opt/tidemark/Cfg/", "M/d/yyyy"});
        QCOMPARE(formats, QStringList({"Paradox", "dBase", "Text", "HTML",   "XLS",
                                       "Excel",   "Word",  "SYLK", "DIF",    "WKS",
                                       "Quattro", "SQL",   "XML",  "Access", "Clipboard",
                                       "RTF",     "SPSS",  "PDF",  "LDIF",   "current:HTML"}));
        QVERIFY(logo);
        // The start name is the export folder plus Tidemark with the preselected HTML extension,
        // and it is also where the file is written.
        const QString written = path(staged.dir().path() / "out/Tidemark.html");
        QCOMPARE(startName, written);
        QCOMPARE(separator, QStringLiteral("'"));
        QCOMPARE(record, QStringLiteral("CR LF"));
        QCOMPARE(qualifier, QStringLiteral("(none)"));
        QVERIFY(titles);
        QCOMPARE(columnTitles,
                 QStringList({"Date", "Rank", "Page", "URL", "Search Engine", "Search Term"}));
        // Exactly one file was handed to the open recorder: the one just written.
        QCOMPARE(opened_, QStringList{written});
        QCOMPARE(wizard.specificationDir(), std::string("/opt/tidemark/Cfg/"));
        QCOMPARE(wizard.lastProgress(), 3);
        const test::TextRows rows = test::readWithPython("html", written.toStdString());
        // A title row plus the three staged rows, in the grid's order, with dates as written under
        // M/d/yyyy.
        QCOMPARE(rows.size(), std::size_t{4});
        QCOMPARE(rows[1][0], std::string("3/5/2026"));
        QCOMPARE(rows[1][3], std::string("b.test"));
        QCOMPARE(rows[2][3], std::string("a.test"));
        QCOMPARE(rows[3][1], std::string("30"));
        QCOMPARE(rows[1][5], std::string("term 7"));
        QVERIFY(MessageBox::takeShown().isEmpty());
    }

    void cancellingAsksNothingAndWritesNothing() {
        StagedRows staged;
        std::string folder = path(staged.dir().path()).toStdString();
        ExportWizard wizard(nullptr);
        wizard.setDataSet(&staged.table());
        // A listing taken before the run. The count is compared after the cancel.
        const auto before = test::snapshot(staged.dir().path());
        test::onNextModal([](QWidget* window) { qobject_cast<QWizard*>(window)->reject(); });
        RunExportCommand(
            [] { return exporting::ExportKind::LabelsOnly; },
            ExportContext{staged.table(), threeRows(), wizard, folder, "/cfg/", "M/d/yyyy"});
        // No modal window is left open after the cancel.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(folder, path(staged.dir().path()).toStdString());
        QVERIFY(opened_.isEmpty());
        QVERIFY(MessageBox::takeShown().isEmpty());
        // Only the staging table's files changed: no export file appeared.
        const auto after = test::snapshot(staged.dir().path());
        // Only the staging table's own files changed, so the number of entries is the same.
        QCOMPARE(after.size(), before.size());
        QVERIFY(!staged.table().active());
    }

    // Options of a finished wizard come back at the next export; a cancelled one keeps nothing.
    void optionsOfAFinishedWizardAreOfferedAgain() {
        test::TempDir dir;
        ExportWizard wizard(nullptr);
        wizard.setFileName((dir / "Tidemark").string());
        test::onNextModal([](QWidget* window) {
            auto* dialog = qobject_cast<QWizard*>(window);
            part<QListWidget>(window, "FormatList")->setCurrentRow(2); // Text
            dialog->next();
            dialog->next();
            part<QLineEdit>(window, "SeparatorEdit")->setText(QStringLiteral(";"));
            // Unticks the second column, Rank, which therefore disappears from the written titles
            // below.
            part<QTableWidget>(window, "ColumnTable")->item(1, 0)->setCheckState(Qt::Unchecked);
            dialog->accept();
        });
        wizard.Execute();
        QCOMPARE(wizard.settings().format, ExportFormat::Text);
        QCOMPARE(wizard.settings().options.Separator, std::string(";"));
        QCOMPARE(wizard.fileName(), (dir / "Tidemark.txt").string());
        // No data set is attached to this wizard, so the file holds only the title line, with Rank
        // left out and the chosen separator between the titles.
        QCOMPARE(test::readFile(dir / "Tidemark.txt"),
                 std::string("Date;Page;URL;Search Engine;Search Term\r\n"));

        QString format;
        QString separator;
        // The second run opens with the format and separator the finished run chose. A change made
        // here and then cancelled must not be kept.
        test::onNextModal([&](QWidget* window) {
            auto* dialog = qobject_cast<QWizard*>(window);
            format = part<QListWidget>(window, "FormatList")->currentItem()->text();
            dialog->next();
            dialog->next();
            separator = part<QLineEdit>(window, "SeparatorEdit")->text();
            part<QLineEdit>(window, "SeparatorEdit")->setText(QStringLiteral("|"));
            dialog->reject();
        });
        wizard.Execute();
        QCOMPARE(format, QStringLiteral("Text"));
        QCOMPARE(separator, QStringLiteral(";"));
        // The stored separator is still the one from the finished run.
        QCOMPARE(wizard.settings().options.Separator, std::string(";"));
    }

    // A name typed without a folder is taken in the folder the wizard started in and gets the
    // format's extension before the wizard goes on; the export folder follows that folder.
    void aTypedNameWithoutAFolderIsWrittenInTheStartFolderWithTheExtension() {
        StagedRows staged;
        const test::TempDir elsewhere;
        // The program's current folder is moved elsewhere. A name resolved against it would land
        // there, and the check at the end makes sure it does not.
        const CurrentFolder current(elsewhere.path());
        const std::string start = path(staged.dir().path() / "out").toStdString();
        std::filesystem::create_directory(start);
        ExportWizard wizard(nullptr);
        wizard.setDataSet(&staged.table());
        QString accepted;
        test::onNextModal([&](QWidget* window) {
            auto* dialog = qobject_cast<QWizard*>(window);
            part<QListWidget>(window, "FormatList")->setCurrentRow(2); // Text
            dialog->next();
            // A bare name with neither folder nor extension.
            part<QLineEdit>(window, "FileNameEdit")->setText(QStringLiteral("relative-out"));
            dialog->next();
            // After leaving the file page, the edit already shows the full name in the start
            // folder with the Text extension.
            accepted = part<QLineEdit>(window, "FileNameEdit")->text();
            dialog->accept();
        });
        std::string folder = start;
        RunExportCommand(
            [] { return exporting::ExportKind::LinksOnly; },
            ExportContext{staged.table(), threeRows(), wizard, folder, "/cfg/", "M/d/yyyy"});
        const QString written = QString::fromStdString(start + "/relative-out.txt");
        QCOMPARE(accepted, written);
        QCOMPARE(opened_, QStringList{written});
        QCOMPARE(wizard.fileName(), written.toStdString());
        // The export folder stays the start folder, since the file landed there.
        QCOMPARE(folder, start);
        // A title row and three data rows, read with the single-quote delimiter.
        QCOMPARE(test::readWithPython("csv", written.toStdString(), "'").size(), std::size_t{4});
        QVERIFY(test::snapshot(elsewhere.path()).empty());
    }

    // An empty export folder starts the wizard at a name without a folder: the current folder's,
    // where the file lands, and a cancelled wizard leaves the folder empty.
    void anEmptyExportFolderStartsInTheCurrentFolderAndStaysEmptyAfterACancel() {
        StagedRows staged;
        const test::TempDir current;
        const CurrentFolder inCurrent(current.path());
        ExportWizard wizard(nullptr);
        wizard.setDataSet(&staged.table());
        // An empty export folder.
        std::string folder;
        test::onNextModal([](QWidget* window) { qobject_cast<QWizard*>(window)->reject(); });
        RunExportCommand(
            [] { return exporting::ExportKind::LinksOnly; },
            ExportContext{staged.table(), threeRows(), wizard, folder, "/cfg/", "M/d/yyyy"});
        // The cancelled run leaves the folder empty rather than filling in the current folder.
        QCOMPARE(folder, std::string());

        QString shown;
        test::onNextModal([&](QWidget* window) {
            auto* dialog = qobject_cast<QWizard*>(window);
            // This run keeps the preselected HTML format and the start name, and passes both pages
            // before reading the name.
            dialog->next();
            dialog->next();
            shown = part<QLineEdit>(window, "FileNameEdit")->text();
            dialog->accept();
        });
        RunExportCommand(
            [] { return exporting::ExportKind::LinksOnly; },
            ExportContext{staged.table(), threeRows(), wizard, folder, "/cfg/", "M/d/yyyy"});
        const std::string here = std::filesystem::current_path().string();
        // The start name is a bare Tidemark. Shown on the options page, it is already resolved
        // against the current folder with the HTML extension.
        QCOMPARE(shown, QString::fromStdString(here + "/Tidemark.html"));
        QVERIFY(std::filesystem::exists(here + "/Tidemark.html"));
        // After the finished export, the folder becomes the current folder where the file landed.
        QCOMPARE(folder, here);
    }

    // Every column unticked: the options page says so and the wizard stays open, writing nothing.
    void aWizardWithoutColumnsSaysSoOnTheOptionsPage() {
        test::TempDir dir;
        ExportWizard wizard(nullptr);
        wizard.setFileName((dir / "Tidemark").string());
        int pageAfterFinish = -1;
        bool openAfterFinish = false;
        // Answers the message box that the options page is expected to show.
        MessageBox::setNextAnswer(QMessageBox::Ok);
        test::onNextModal([&](QWidget* window) {
            auto* dialog = qobject_cast<QWizard*>(window);
            dialog->next();
            dialog->next();
            auto* columns = part<QTableWidget>(window, "ColumnTable");
            for (int r = 0; r < columns->rowCount(); ++r)
                columns->item(r, 0)->setCheckState(Qt::Unchecked);
            // Clicking Finish, rather than calling `accept`, goes through the page's own check
            // that at least one column is ticked.
            dialog->button(QWizard::FinishButton)->click();
            pageAfterFinish = dialog->currentId();
            openAfterFinish = dialog->isVisible();
            dialog->reject();
        });
        wizard.Execute();
        // The check kept the dialog on the options page and visible, so the reject below is what
        // ends it.
        QCOMPARE(pageAfterFinish, int(ExportWizardDialog::OptionsPageId));
        QVERIFY(openAfterFinish);
        const auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text,
                 QStringLiteral("No column is ticked. Tick at least one column to export."));
        // Nothing was written and nothing opened.
        QVERIFY(test::snapshot(dir.path()).empty());
        QVERIFY(opened_.isEmpty());
    }

    // A place that cannot take the file: the message names the file and why, for every format
    // that writes a file.
    void aFailedWriteNamesTheFileAndTheReason() {
        test::TempDir dir;
        const std::string missing = (dir / "missing-folder").string();
        // A folder the system refuses new files in and a folder that does not exist, each with the
        // reason the message must give.
        const std::pair<std::string, std::string> places[] = {
            {"/proc", "the folder '/proc' cannot hold new files"},
            {missing, "the folder '" + missing + "' does not exist"},
        };
        for (const auto& [folder, reason] : places) {
            for (const ExportFormat format :
                 {ExportFormat::HTML, ExportFormat::Excel, ExportFormat::XLS, ExportFormat::dBase,
                  ExportFormat::Paradox, ExportFormat::Word, ExportFormat::SPSS,
                  ExportFormat::PDF}) {
                ExportWizard wizard(nullptr);
                // The .out suffix is not any format's extension, so the message must quote the
                // target exactly as given.
                const QString target =
                    QString::fromStdString(folder + "/Tidemark") + QStringLiteral(".out");
                MessageBox::setNextAnswer(QMessageBox::Ok);
                // Runs the given format and target without showing the dialog.
                ExportWizard::setNextRun(format, target, true);
                wizard.Execute();
                const auto shown = MessageBox::takeShown();
                QCOMPARE(shown.size(), 1);
                // One message per format, naming the target and the folder's reason in the same
                // words for every format that writes a file.
                QCOMPARE(shown[0].text, QStringLiteral("Cannot write file '%1': %2")
                                            .arg(target, QString::fromStdString(reason)));
            }
        }
        // No failed run hands a file to the open recorder.
        QVERIFY(opened_.isEmpty());
    }

    void aFailedWriteIsReportedAndExecuteReturns() {
        test::TempDir dir;
        ExportWizard wizard(nullptr);
        wizard.setFileName("/start/Tidemark");
        const QString target = path(dir / "missing-folder/Tidemark.html");
        MessageBox::setNextAnswer(QMessageBox::Ok);
        ExportWizard::setNextRun(ExportFormat::HTML, target, true);
        wizard.Execute();
        const auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        // The message box carries the wizard's caption as its title.
        QCOMPARE(shown[0].title, QStringLiteral("Tidemark Export"));
        QVERIFY2(shown[0].text.contains(target), qPrintable(shown[0].text));
        QVERIFY(opened_.isEmpty());
        // The wizard keeps the failed target as its file name, so the next run starts from it.
        QCOMPARE(wizard.fileName(), target.toStdString());
    }

    // Browse asks through the program's file dialog, in the folder of the name shown, and the
    // chosen name gets the format's extension.
    void browseAsksInTheFolderOfTheNameShown() {
        test::TempDir dir;
        ExportWizard wizard(nullptr);
        wizard.setFileName((dir / "Tidemark").string());
        // The preset answer the file dialog gives, without any extension.
        FileDialog::setNextFileName(path(dir / "picked"));
        QString chosen;
        test::onNextModal([&](QWidget* window) {
            auto* dialog = qobject_cast<QWizard*>(window);
            part<QListWidget>(window, "FormatList")->setCurrentRow(5); // Excel
            dialog->next();
            part<QPushButton>(window, "BrowseButton")->click();
            chosen = part<QLineEdit>(window, "FileNameEdit")->text();
            dialog->reject();
        });
        wizard.Execute();
        // The Excel extension is appended to the picked name.
        QCOMPARE(chosen, path(dir / "picked.xlsx"));
        const auto shown = FileDialog::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].mode, FileDialog::Mode::save);
        QCOMPARE(shown[0].title, QStringLiteral("Tidemark Export"));
        // The dialog opens in the folder of the name shown, and offers that name with the chosen
        // format's extension.
        QCOMPARE(shown[0].folder, path(dir.path()));
        QCOMPARE(shown[0].fileName, QStringLiteral("Tidemark.xlsx"));
        // The save dialog is asked not to question overwriting.
        QVERIFY(!shown[0].askBeforeOverwrite);
    }

    void specificationsAreSavedAndLoadedInTheSpecificationFolder() {
        test::TempDir dir;
        ExportWizard wizard(nullptr);
        wizard.setSpecificationDir(dir.path().string() + "/");
        const QString spec = path(dir / "ranks");
        QString separatorAfterLoad;
        QString titleAfterLoad;
        test::onNextModal([&](QWidget* window) {
            auto* dialog = qobject_cast<QWizard*>(window);
            dialog->next();
            dialog->next();
            part<QLineEdit>(window, "SeparatorEdit")->setText(QStringLiteral("#"));
            part<QTableWidget>(window, "ColumnTable")->item(3, 1)->setText(QStringLiteral("Link"));
            // The answer to the save dialog has no .json, yet the file appears as ranks.json
            // (checked after the run).
            FileDialog::setNextFileName(spec);
            part<QPushButton>(window, "SaveSpecificationButton")->click();
            // Changes the separator and title after saving, so the load below must bring back the
            // saved values.
            part<QLineEdit>(window, "SeparatorEdit")->setText(QStringLiteral(","));
            part<QTableWidget>(window, "ColumnTable")->item(3, 1)->setText(QStringLiteral("U"));
            // The load dialog is answered with the full .json name.
            FileDialog::setNextFileName(spec + QStringLiteral(".json"));
            part<QPushButton>(window, "LoadSpecificationButton")->click();
            separatorAfterLoad = part<QLineEdit>(window, "SeparatorEdit")->text();
            titleAfterLoad = part<QTableWidget>(window, "ColumnTable")->item(3, 1)->text();
            dialog->reject();
        });
        wizard.Execute();
        QVERIFY(std::filesystem::exists(dir / "ranks.json"));
        const auto shown = FileDialog::takeShown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].mode, FileDialog::Mode::save);
        QCOMPARE(shown[1].mode, FileDialog::Mode::open);
        for (const FileDialog::Request& request : shown) {
            // The specification folder is passed as given, with its trailing slash, to both
            // dialogs.
            QCOMPARE(request.folder, path(dir.path()) + QLatin1Char('/'));
            QCOMPARE(request.filter, QStringLiteral("Export specifications (*.json)"));
        }
        QCOMPARE(separatorAfterLoad, QStringLiteral("#"));
        QCOMPARE(titleAfterLoad, QStringLiteral("Link"));
        QVERIFY(MessageBox::takeShown().isEmpty());
    }

    void aDamagedSpecificationIsRefusedWithItsName() {
        test::TempDir dir;
        test::writeFile(dir / "bad.json", "{not json");
        try {
            // A file that is not valid JSON must be refused with its path in the message, not read
            // as defaults.
            loadSpecification(dir / "bad.json", ExportSettings::defaults());
            QFAIL("a damaged specification was read");
        } catch (const Exception& error) {
            QCOMPARE(error.message(),
                     "'" + (dir / "bad.json").string() + "' is not an export specification");
        }
        // `readSpecification` fills the keys a text leaves out from the defaults: the format and
        // date order come from the text, one deselected column leaves five of six, and the
        // separator stays the default single quote.
        const ExportSettings read = readSpecification(
            R"({"format":"SQL","dateOrder":"YMD","columns":[{"field":"URL","selected":false}]})",
            ExportSettings::defaults(), "x");
        QCOMPARE(read.format, ExportFormat::SQL);
        QCOMPARE(read.options.Formats.Order, exporting::DateOrder::doYMD);
        QCOMPARE(read.selectedColumns().size(), std::size_t{5});
        QCOMPARE(read.options.Separator, std::string("'"));
    }

    void aSpecificationThatIsNoRegularFileIsRefusedAtOnce() {
        // Every special file kind the support code makes. Loading must fail at once without
        // blocking on the file, and say that it is not a regular file.
        for (const auto& special : test::hostileFileCases()) {
            test::TempDir dir;
            const auto path = dir / "odd.json";
            test::makeHostileFile(path, special.kind);
            std::string message;
            QVERIFY2(test::finishesWithoutHanging(
                         [&] {
                             message = test::messageOf(
                                 [&] { loadSpecification(path, ExportSettings::defaults()); });
                         },
                         path),
                     special.name.c_str());
            QCOMPARE(message, "Cannot read \"" + path.string() + "\": it is not a regular file.");
        }
    }

    void theClipboardGetsTabSeparatedRows() {
        ExportWizard wizard(nullptr);
        wizard.setFileName("/start/Tidemark");
        StagedRows staged;
        // An empty target, since the clipboard format writes no file.
        FillAndRun(staged, wizard, ExportFormat::Clipboard, QString());
        const QString text = QGuiApplication::clipboard()->text();
        // Tab-separated titles then rows in the grid's order, each line ending in CR LF.
        QVERIFY2(
            text.startsWith(QStringLiteral(
                "Date\tRank\tPage\tURL\tSearch Engine\tSearch Term\r\n3/5/2026\t7\t1\tb.test\t")),
            qPrintable(text));
        // One title line and three data lines.
        QCOMPARE(text.count(QStringLiteral("\r\n")), 4);
        QVERIFY(opened_.isEmpty());
        // A clipboard export opens nothing and leaves the wizard's file name as it was.
        QCOMPARE(wizard.fileName(), std::string("/start/Tidemark"));
    }

    void thePdfHoldsTitlesRowsAndPageNumbers() {
        test::TempDir dir;
        exporting::ExportTable table = test::troublesomeTable();
        PdfWriter{}.write(table, exporting::ExportOptions{}, dir / "one.pdf");
        const std::string text = test::commandOutput(
            "pdftotext -layout " + test::shellQuoted((dir / "one.pdf").string()) + " -");
        for (const char* expected : {"Date", "Search Engine", "Search Term", "3/5/2026",
                                     "12/31/2025", "http://example.test/a?x=1&y=2", "Engine; Two",
                                     "caf\xC3\xA9 \"quoted\" term", "Page 1 of 1"})
            QVERIFY2(text.find(expected) != std::string::npos, expected);

        const auto row = table.rows.front();
        // 150 copies of one row, so the table spans several pages.
        table.rows.assign(150, row);
        PdfWriter{}.write(table, exporting::ExportOptions{}, dir / "many.pdf");
        const std::string many = test::commandOutput(
            "pdftotext -layout " + test::shellQuoted((dir / "many.pdf").string()) + " -");
        QVERIFY(many.find("Page 1 of ") != std::string::npos);
        const std::size_t last = many.rfind("Page ");
        QVERIFY(last != std::string::npos);
        // The last footer, from its Page to the end of its line.
        const std::string footer = many.substr(last, many.find('\n', last) - last);
        // "Page N of N" on the last page, with more than one page.
        const auto of = footer.find(" of ");
        QVERIFY(of != std::string::npos);
        // Page is five characters, so the number after it is compared with the total after of. For
        // example, Page 4 of 4 gives 4 and 4, so the last footer is the last page.
        QCOMPARE(footer.substr(5, of - 5), footer.substr(of + 4));
        QVERIFY(footer != "Page 1 of 1");
        // Titles on every page.
        std::size_t titles = 0;
        // Counts the title Search Engine. With one title row per page, the count equals the page
        // total in the footer.
        for (std::size_t at = many.find("Search Engine"); at != std::string::npos;
             at = many.find("Search Engine", at + 1))
            ++titles;
        QCOMPARE(std::to_string(titles), footer.substr(of + 4));
    }

    // The document and the clipboard's text do not depend on the process locale. A PDF names the
    // moment it was made and carries an identity of its own; apart from those the bytes agree.
    void thePdfAndTheClipboardTextAreTheSameUnderEveryProcessLocale() {
        test::TempDir dir;
        std::vector<std::string> documents, texts;
        for (const std::string locale : {"C.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
            const test::ProcessLocale scope(locale);
            // A missing locale fails or skips the test, depending on `missingLocaleFails`.
            if (!scope.active()) {
                if (test::missingLocaleFails())
                    QFAIL(scope.unavailable().c_str());
                QSKIP(scope.unavailable().c_str());
            }
            const auto file = dir / (locale + ".pdf");
            PdfWriter{}.write(test::troublesomeTable(), exporting::ExportOptions{}, file);
            documents.push_back(withoutMomentAndIdentity(test::readFile(file)));
            texts.push_back(
                ClipboardWriter::render(test::troublesomeTable(), exporting::ExportOptions{}));
        }
        // Every locale's document and clipboard text must equal the C locale's.
        for (std::size_t i = 1; i < documents.size(); ++i) {
            QVERIFY(documents[i] == documents[0]);
            QCOMPARE(texts[i], texts[0]);
        }
    }

    // A URL copied out of the document must be the URL: "fi", "fl" and "ff" stay two letters.
    void thePdfKeepsEveryCharacterOfAUrl() {
        test::TempDir dir;
        exporting::ExportTable table = test::troublesomeTable();
        const std::string url = "http://office.test/find/flag?ff=1";
        // The URL holds the letter pairs fi, fl and ff, and Affinity holds ffi, so a ligature in
        // the text layer would change what pdftotext extracts.
        table.rows.front()[3] = url;
        table.rows.front()[4] = std::string("Affinity");
        PdfWriter{}.write(table, exporting::ExportOptions{}, dir / "ligatures.pdf");
        const std::string text = test::commandOutput(
            "pdftotext " + test::shellQuoted((dir / "ligatures.pdf").string()) + " -");
        for (const std::string& expected : {url, std::string("Affinity")})
            QVERIFY2(text.find(expected) != std::string::npos, text.c_str());
    }

    void thePdfGoesThroughASymbolicLinkButNotOverAReadOnlyFile() {
        test::TempDir dir;
        std::filesystem::create_directory(dir / "real");
        test::writeFile(dir / "real" / "x.pdf", "the previous export");
        // A relative link whose target is the earlier export in the real folder.
        std::filesystem::create_symlink("real/x.pdf", dir / "x.pdf");
        const test::UserLookAlikes users(dir / "real" / "x.pdf");
        PdfWriter{}.write(test::troublesomeTable(), exporting::ExportOptions{}, dir / "x.pdf");
        QVERIFY(std::filesystem::is_symlink(dir / "x.pdf"));
        // The write went through the link: the link stays a link, and the real file now holds a
        // PDF.
        QVERIFY(test::readFile(dir / "real" / "x.pdf").starts_with("%PDF"));
        QVERIFY(users.lost().empty());
        // The real folder holds the files `users` made plus x.pdf, and none of them was lost by
        // the write.
        QCOMPARE(test::namesIn(dir / "real").size(), users.names().size() + 1);

        const std::filesystem::path readOnly = dir / "real" / "x.pdf";
        ::chmod(readOnly.c_str(), 0444);
        // The file was made read-only just above. Its content is kept so it can be compared after
        // the failed write.
        const std::string before = test::readFile(readOnly);
        try {
            PdfWriter{}.write(test::troublesomeTable(), exporting::ExportOptions{}, readOnly);
            QFAIL("a read-only file was replaced");
        } catch (const EFileError& error) {
            // The message names the read-only file and gives that reason, and the file's bytes are
            // left unchanged.
            QCOMPARE(error.message(),
                     "Cannot write file '" + readOnly.string() + "': the file is read-only");
        }
        QVERIFY(test::readFile(readOnly) == before);
    }

    void thePdfIsWrittenUnderTheLongestNamesAFolderHolds() {
        test::TempDir dir;
        std::vector<std::string> written;
        // Two of the long-name letter sets, each giving the longest names the folder accepts with
        // a .pdf ending.
        for (const std::string& letter : {test::longNameLetters()[0], test::longNameLetters()[3]})
            for (const std::string& name : test::longNames(letter, ".pdf")) {
                const std::string message = test::messageOf([&] {
                    PdfWriter{}.write(test::troublesomeTable(), exporting::ExportOptions{},
                                      dir / name);
                });
                // `messageOf` gives back (no error) when the write threw nothing.
                QVERIFY2(message == "(no error)", message.c_str());
                QVERIFY(test::readFile(dir / name).starts_with("%PDF"));
                written.push_back(name);
            }
        std::sort(written.begin(), written.end());
        // The folder holds exactly the written names, with no leftover temporary file.
        QCOMPARE(test::namesIn(dir.path()), written);
    }

    void thePdfThroughALinkIntoAMissingFolderNamesThatFolder() {
        test::TempDir dir;
        std::filesystem::create_directory(dir / "names");
        // The link points into a sibling folder that does not exist. The message must name that
        // folder, not the folder holding the link.
        std::filesystem::create_symlink("../nosuch/x.pdf", dir / "names/x.pdf");
        const std::string message = test::messageOf([&] {
            PdfWriter{}.write(test::troublesomeTable(), exporting::ExportOptions{},
                              dir / "names/x.pdf");
        });
        QCOMPARE(message, "Cannot write file '" + (dir / "names/x.pdf").string() +
                              "': the folder '" + (dir / "nosuch").string() + "' does not exist");
    }

    void aPdfOnAFullDiskSaysSoAndKeepsTheOldFile() {
        test::TempDir dir;
        exporting::ExportTable table = test::troublesomeTable();
        // Grows the table to 2000 rows by cycling through its first three, so the document
        // outgrows the small disk.
        while (table.rows.size() < 2000)
            table.rows.push_back(table.rows[table.rows.size() % 3]);
        const std::filesystem::path file = dir / "x.pdf";
        // Runs the write on a 32 KiB file system. The report is built inside, and no value comes
        // back when the system cannot mount one.
        const std::optional<std::string> report = test::onFullDisk(dir.path(), 32 * 1024, [&] {
            test::writeFile(file, "the previous export");
            const std::string message = test::messageOf(
                [&] { PdfWriter{}.write(table, exporting::ExportOptions{}, file); });
            const bool kept = test::readFile(file) == "the previous export";
            // Records the message, whether the old content survived, and how many names the folder
            // holds.
            return message + (kept ? "; kept; " : "; changed; ") +
                   std::to_string(test::namesIn(dir.path()).size());
        });
        if (!report)
            QSKIP("this system lets no process mount a file system of its own");
        // The disk error is reported, the old file kept, and no second file left.
        QCOMPARE(*report,
                 "Cannot write file '" + file.string() + "': No space left on device; kept; 1");
    }

    void aFailedPdfWriteLeavesNoFile() {
        test::TempDir dir;
        try {
            PdfWriter{}.write(test::troublesomeTable(), exporting::ExportOptions{},
                              dir / "missing/x.pdf");
            QFAIL("the PDF was written into a missing folder");
        } catch (const EFileError& error) {
            QVERIFY(error.message().find("x.pdf") != std::string::npos);
        }
        // The failed write leaves the temporary folder empty.
        QVERIFY(test::snapshot(dir.path()).empty());
    }

private:
    // Attaches the staged table, starts from a fixed folder and sets the next run so no dialog
    // appears. The command then stages the three rows and exports them in the given format.
    void FillAndRun(StagedRows& staged, ExportWizard& wizard, ExportFormat format,
                    const QString& file) {
        wizard.setDataSet(&staged.table());
        std::string folder = "/start";
        ExportWizard::setNextRun(format, file, true);
        RunExportCommand(
            [] { return exporting::ExportKind::LinksOnly; },
            ExportContext{staged.table(), threeRows(), wizard, folder, "/cfg/", "M/d/yyyy"});
    }

    QStringList opened_;
};

QTEST_MAIN(TestExportWizard)
#include "tst_ExportWizard.moc"
