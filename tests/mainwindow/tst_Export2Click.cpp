// The File menu's export, driven from the main window: the export type dialog, the results copied
// into the real staging table of the data folder, the wizard (through its test hook) and the
// export folder that follows the written file.
#include "dialogs/FileDialog.h"
#include "dialogs/MessageBox.h"
#include "dialogs/TDExportTypeUnit.h"
#include "engine/results/ResultRow.h"
#include "engine/script/ExportStagingTable.h"
#include "exportwizard/ExportWizard.h"
#include "grid/ResultsGrid.h"
#include "machine/LocaleShortDate.h"
#include "mainwindow/DepthSpinEdit.h"
#include "mainwindow/HistoryComboBox.h"
#include "mainwindow/TidemarkUnit.h"
#include "platform/registry/Registry.h"
#include "platform/tables/Database.h"
#include "platform/tables/Session.h"
#include "platform/tables/Table.h"
#include "tests/export/ExportSamples.h"
#include "tests/mainwindow/MainWindowFixtures.h"
#include "tests/support/DateFormatScope.h"
#include "tests/support/ShellCommand.h"
#include "tools/demoengine/DemoServer.h"
#include "tools/demoengine/DemoSite.h"

#include <QAction>
#include <QDate>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>

using namespace tidemark;
using namespace tidemark::test;

namespace {

// Closed before it is destroyed, as the program closes it.
struct ClosingDelete {
    // Runs the window's close handling before it is deleted, as the program does on exit.
    void operator()(TTidemarkForm* form) const {
        form->close();
        delete form;
    }
};
using ShownWindow = std::unique_ptr<TTidemarkForm, ClosingDelete>;

// The window starts in the process's current folder; a window that is never exposed only warns.
ShownWindow shownWindow() {
    ShownWindow form(new TTidemarkForm(QDir::currentPath().toStdString()));
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning("the main window did not show");
    return form;
}

// Result rows as a poll writes them: date, rank, page, the typed URL, the term found on a page;
// added to the window's results through a results file.
bool addRow(TTidemarkForm& form, const std::string& date, int rank, const std::string& url) {
    // A fresh grid holds one blank row, which is filled in place; otherwise a row is appended. For
    // example, the first call fills row 0, and the second finds a date in row 0, adds a row and
    // fills row 1.
    return addResults(form, [&](ResultsModel& results) {
        int row = results.rowCount() - 1;
        if (!results.cell(0, row).empty()) {
            results.addRow();
            ++row;
        }
        // Rank, page 1, the URL, "term N", the engine's query URL ending in N, engine "Demo" and
        // its home page; the expected export rows read these back as, for example, "9", "1", "term
        // 9".
        const ResultRow cells =
            MakeResultRow(ResultRowValues{rank, 1, url, "term " + std::to_string(rank),
                                          "http://se.test/?q=" + std::to_string(rank), "Demo",
                                          "http://demo.test/"},
                          date);
        // Every column of the model is copied from the built row, in column order.
        for (int c = 0; c < ResultsModel::columnCount; ++c)
            results.setCell(c, row, cells[static_cast<std::size_t>(c)]);
    });
}

// Answers the export type dialog when it opens: the named radio button, then a way to close it.
void answerTypeDialog(const char* radio, bool escape) {
    // Queued before the action opens the dialog. Escape is sent to a radio button of the dialog
    // rather than to the dialog itself, so the close goes through a focused child.
    onNextModal([radio, escape](QWidget* window) {
        auto* form = qobject_cast<TTDExportTypeForm*>(window);
        QVERIFY(form != nullptr);
        window->findChild<QRadioButton*>(QLatin1String(radio))->setChecked(true);
        if (escape)
            QTest::keyClick(form->JvRadioButton2, Qt::Key_Escape);
        else
            QTest::mouseClick(form->JvXPButton1, Qt::LeftButton);
    });
}

// Opens the staging table with its own session to count its records. The cancelled-wizard test
// uses it to show the rows were staged even though nothing was written.
int stagedRecords(const std::filesystem::path& data) {
    db::Session session;
    db::Database database(session);
    database.setDirectory(data);
    db::Table table(database, "Reader");
    table.setTableName(export_staging_table::tableName);
    table.open();
    return table.recordCount();
}

} // namespace

class TestExport2Click final : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test: message box hooks are reset, and the wizard's opener is replaced by a
    // recorder of the files it would open.
    void init() {
        MessageBox::resetTestHooks();
        ExportWizard::setOpenRecorder([this](const QString& file) { opened_ << file; });
        opened_.clear();
    }

    // The staging table is created empty in the data folder beforehand. The ranks 9, 2, 5 are
    // added out of order, and the export must keep the grid's order.
    void exportsTheRowsInTheGridsOrderAndTheFolderFollowsTheFile() {
        Installation installation;
        installation.writeEngines({{"Demo", "Demo North", "http://demo.test/", ""}});
        writeTable(installation.data(), export_staging_table::definition(), {});
        const auto form = shownWindow();
        const MainWindowControls ui(*form);
        QVERIFY(addRow(*form, "3/5/2026", 9, "c.test"));
        QVERIFY(addRow(*form, "3/6/2026", 2, "a.test"));
        QVERIFY(addRow(*form, "3/7/2026", 5, "b.test"));
        QVERIFY(ui.Export2->isEnabled());
        const auto out = installation.root() / "reports";
        std::filesystem::create_directory(out);
        const auto file = out / "ranks.txt";

        answerTypeDialog("JvRadioButton1", false); // Export Links Only
        // true lets the wizard's run finish and write the file; the cancelled-wizard test passes
        // false.
        ExportWizard::setNextRun(exporting::ExportFormat::Text,
                                 QString::fromStdString(file.string()), true);
        QVERIFY(triggerAction(*form, "Export2"));

        // The header row, then one row per result: date, rank, page, URL, engine and term.
        const TextRows expected = {
            {"Date", "Rank", "Page", "URL", "Search Engine", "Search Term"},
            {"3/5/2026", "9", "1", "c.test", "Demo", "term 9"},
            {"3/6/2026", "2", "1", "a.test", "Demo", "term 2"},
            {"3/7/2026", "5", "1", "b.test", "Demo", "term 5"},
        };
        QCOMPARE(readWithPython("csv", file, "'"), expected);
        // The results folder moves to the folder of the written file. The run specification folder
        // is Cfg/ under the program folder.
        QCOMPARE(resultsFolder(*form), out.string());
        QCOMPARE(opened_, QStringList{QString::fromStdString(file.string())});
        QCOMPARE(ExportWizard::queuedRunSpecificationDir(),
                 (installation.root() / "Cfg/").string());
        // The staging table must be closed after the export, so its .DAT file is no longer locked.
        QVERIFY(!tableHeld(installation.data() / (export_staging_table::tableName + ".DAT")));
        QVERIFY(MessageBox::takeShown().isEmpty());
    }

    // Esc closes the type dialog and the export goes on with the choice selected.
    void escapeOnTheTypeDialogExportsWithTheSelectedChoice() {
        Installation installation;
        installation.writeEngines({{"Demo", "Demo North", "http://demo.test/", ""}});
        writeTable(installation.data(), export_staging_table::definition(), {});
        const auto form = shownWindow();
        const MainWindowControls ui(*form);
        QVERIFY(addRow(*form, "3/5/2026", 1, "www.x.test"));
        const auto file = installation.root() / "labels.html";
        answerTypeDialog("JvRadioButton2", true); // Export Labels Only
        ExportWizard::setNextRun(exporting::ExportFormat::HTML,
                                 QString::fromStdString(file.string()), true);
        QVERIFY(triggerAction(*form, "Export2"));
        // Two rows: the header and the one result.
        const TextRows rows = readWithPython("html", file);
        QCOMPARE(rows.size(), std::size_t{2});
        QCOMPARE(rows[1][3], std::string("http://www.x.test"));
        QCOMPARE(rows[1][4], std::string("http://demo.test/"));
        QCOMPARE(rows[1][5], std::string("http://se.test/?q=1"));
    }

    // The empty result row left when the only result was deleted: the date error, no wizard,
    // the table closed; the next export with real rows works.
    // A new user's road: a poll of the demo engines, then its rows exported to Text, Excel and
    // PDF. The rows carry today's date as the grid writes it, which every export must read back
    // under whatever locale the program runs (the test command runs this under C.UTF-8 too).
    void aPollsRowsExportToTextExcelAndPdf() {
        // As start-up sets it.
        const tidemark::testing::DateFormatScope dates(localeShortDateFormat(QLocale::system()));
        // A local demo engine; the table built from its scripts points the poll at this server.
        demo::DemoSite site;
        demo::DemoServer server(site);
        Installation installation;
        installation.buildDemoTable(server.baseUrl());
        writeTable(installation.data(), export_staging_table::definition(), {});
        const auto form = shownWindow();
        const MainWindowControls ui(*form);
        ui.ListBox1->selectAll();
        ui.LUCombo1->setEditText(QStringLiteral("blue widgets"));
        ui.LUCombo2->setEditText(QStringLiteral("http://"));
        ui.AdvSpinEdit1->setText(QStringLiteral("10"));
        QVERIFY(ui.JvXPButton1->isEnabled());
        QTest::mouseClick(ui.JvXPButton1, Qt::LeftButton);
        QCOMPARE(ui.JvSpecialProgress1->text(), QStringLiteral("Done... 100%"));
        // The date as the grid wrote it in cell (0,0), in the short format DateFormatScope set
        // above.
        const std::string today =
            ui.AdvStringGrid1->model()->index(0, 0).data().toString().toStdString();
        QVERIFY(!today.empty());

        const auto file = [&](const char* name) { return installation.root() / name; };
        const std::pair<exporting::ExportFormat, const char*> exports[] = {
            {exporting::ExportFormat::Text, "ranks.txt"},
            {exporting::ExportFormat::Excel, "ranks.xlsx"},
            {exporting::ExportFormat::PDF, "ranks.pdf"},
        };
        for (const auto& [format, name] : exports) {
            MessageBox::setNextAnswer(QMessageBox::Ok); // an error must fail the test, not hang it
            answerTypeDialog("JvRadioButton1", false);
            ExportWizard::setNextRun(format, QString::fromStdString(file(name).string()), true);
            QVERIFY(triggerAction(*form, "Export2"));
            const auto shown = MessageBox::takeShown();
            // An error box's text becomes the failure message, so the failing format is visible.
            QVERIFY2(shown.isEmpty(), qPrintable(shown.isEmpty() ? QString() : shown[0].text));
            QVERIFY2(std::filesystem::exists(file(name)), name);
        }

        // The text formats write the date in the locale's order with a four-digit year.
        const std::string textDate = readWithPython("csv", file("ranks.txt"), "'").at(1).at(0);
        QStringList parts = QString::fromStdString(textDate).split(
            QRegularExpression(QStringLiteral("[^0-9]+")), Qt::SkipEmptyParts);
        parts.sort();
        const QDate now = QDate::currentDate();
        QStringList expected = {QString::number(now.day()), QString::number(now.month()),
                                QString::number(now.year())};
        expected.sort();
        QCOMPARE(parts, expected);
        // Cell A2 (below the header) must load as a real date whose ISO form is today; print adds
        // the trailing newline compared below.
        const std::string excelDate =
            commandOutput("/usr/bin/python3 -c 'import openpyxl, sys; "
                          "v = openpyxl.load_workbook(sys.argv[1]).active[\"A2\"].value; "
                          "print(v.date().isoformat())' " +
                          shellQuoted(file("ranks.xlsx").string()));
        QCOMPARE(excelDate, QDate::currentDate().toString(Qt::ISODate).toStdString() + "\n");
        // The PDF's text must contain the same date string the text export wrote.
        const std::string pdfText =
            commandOutput("pdftotext " + shellQuoted(file("ranks.pdf").string()) + " -");
        QVERIFY2(pdfText.find(textDate) != std::string::npos, textDate.c_str());
    }

    void theDateErrorStopsTheExportAndTheNextOneWorks() {
        Installation installation;
        installation.writeEngines({{"Demo", "Demo North", "http://demo.test/", ""}});
        writeTable(installation.data(), export_staging_table::definition(), {});
        const auto form = shownWindow();
        const MainWindowControls ui(*form);
        QVERIFY(addRow(*form, "3/5/2026", 1, "gone.test"));
        const std::string folder = resultsFolder(*form);
        ResultsGrid* grid = ui.AdvStringGrid1;
        // A right click on cell (0,1) makes the only row current for Delete2, and the popup it
        // opens is hidden by hand.
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {},
                          grid->visualRect(grid->model()->index(0, 1)).center());
        ui.JvPopupMenu1->hide();
        QVERIFY(triggerAction(*form, "Delete2"));
        MessageBox::setNextAnswer(QMessageBox::Ok);
        answerTypeDialog("JvRadioButton1", false);
        // Exporting the blank row left by the delete shows one date error and stops: the wizard
        // never opens, the staging table is closed and the results folder is unchanged.
        QVERIFY(triggerAction(*form, "Export2"));
        const auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        // The display adds its full stop.
        QCOMPARE(shown[0].text, QStringLiteral("'' is not a valid date and time."));
        QVERIFY(!tableHeld(installation.data() / (export_staging_table::tableName + ".DAT")));
        QCOMPARE(resultsFolder(*form), folder);
        QVERIFY(opened_.isEmpty());

        // The blank row is refilled in place, so the next export has exactly the header and
        // "d.test".
        QVERIFY(addRow(*form, "3/5/2026", 4, "d.test"));
        const auto file = installation.root() / "after.xml";
        answerTypeDialog("JvRadioButton1", false);
        ExportWizard::setNextRun(exporting::ExportFormat::XML,
                                 QString::fromStdString(file.string()), true);
        QVERIFY(triggerAction(*form, "Export2"));
        const TextRows rows = readWithPython("xml", file);
        QCOMPARE(rows.size(), std::size_t{2});
        QCOMPARE(rows[1][3], std::string("d.test"));
        QVERIFY(MessageBox::takeShown().isEmpty());
    }

    // The folder of a failed export is kept even when it does not exist; the next Save dialog
    // then starts in the nearest folder that does, and offers no folder's name as a file's.
    void aFailedExportIntoAMissingFolderLeavesTheNextSaveAboveIt() {
        Installation installation;
        installation.writeEngines({{"Demo", "Demo North", "http://demo.test/", ""}});
        writeTable(installation.data(), export_staging_table::definition(), {});
        const auto form = shownWindow();
        QVERIFY(addRow(*form, "3/5/2026", 1, "a.test"));
        const auto missing = installation.root() / "nosuch" / "dir";
        // The write into the missing folder fails with one message, answered with Ok.
        MessageBox::setNextAnswer(QMessageBox::Ok);
        answerTypeDialog("JvRadioButton1", false);
        ExportWizard::setNextRun(exporting::ExportFormat::Text,
                                 QString::fromStdString((missing / "x.txt").string()), true);
        QVERIFY(triggerAction(*form, "Export2"));
        QCOMPARE(MessageBox::takeShown().size(), 1);

        QString folder = QStringLiteral("(no dialog)");
        QString name;
        // Records the Save dialog's folder and file name. "(no dialog)" remains if the modal is
        // not a file dialog, and any modal is closed.
        onNextModal([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                folder = dialog->directory().absolutePath();
                if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name = edit->text();
            }
            modal->close();
        });
        QVERIFY(triggerAction(*form, "Save2"));
        // The dialog starts in the program folder, the nearest existing folder above "nosuch/dir",
        // and that folder is not created.
        QCOMPARE(folder, QString::fromStdString(installation.root().string()));
        QCOMPARE(name, QString());
        QVERIFY(!std::filesystem::exists(installation.root() / "nosuch"));
        form->close();
        Registry registry;
        // After the window has closed, the hive installed by Installation holds the missing folder
        // as the export folder.
        QVERIFY(registry.OpenKey("Software\\Veltrami\\File Locations"));
        QCOMPARE(registry.ReadString("TDExportFolder"), missing.string());
    }

    void aCancelledWizardWritesNothingAndKeepsTheFolder() {
        Installation installation;
        installation.writeEngines({{"Demo", "Demo North", "http://demo.test/", ""}});
        writeTable(installation.data(), export_staging_table::definition(), {});
        const auto form = shownWindow();
        const MainWindowControls ui(*form);
        QVERIFY(addRow(*form, "3/5/2026", 1, "a.test"));
        QVERIFY(addRow(*form, "3/5/2026", 2, "b.test"));
        const auto elsewhere = installation.root() / "elsewhere";
        std::filesystem::create_directory(elsewhere);
        // First with the results folder as it stands, then after a Save has moved it to
        // "elsewhere".
        for (const bool moved : {false, true}) {
            if (moved) {
                // A save takes the results folder elsewhere.
                FileDialog::setNextFileName(QString::fromStdString((elsewhere / "x.td").string()));
                QVERIFY(triggerAction(*form, "Save2"));
                // Clears the dialog record the Save left behind.
                FileDialog::takeShown();
            }
            const std::string start = resultsFolder(*form);
            QCOMPARE(start == elsewhere.string(), moved);
            answerTypeDialog("JvRadioButton3", false);
            // false cancels the wizard's run: no file, no recorded open, and the results folder
            // stays at start.
            ExportWizard::setNextRun(exporting::ExportFormat::HTML, QStringLiteral("/never.html"),
                                     false);
            QVERIFY(triggerAction(*form, "Export2"));
            QCOMPARE(resultsFolder(*form), start);
            QVERIFY(!std::filesystem::exists("/never.html"));
            QVERIFY(opened_.isEmpty());
            // Both rows are still in the staging table: they are copied before the wizard runs and
            // stay there when it is cancelled.
            QCOMPARE(stagedRecords(installation.data()), 2);
        }
        QVERIFY(MessageBox::takeShown().isEmpty());
    }

private:
    // Files the wizard's recorder received, filled through the hook set in init.
    QStringList opened_;
};

QTEST_MAIN(TestExport2Click)
#include "tst_Export2Click.moc"
