// The main window's results files and its settings file FORM.INI, driven as a user drives them:
// a grid saved and opened again through the File menu, and the window's placement, histories and
// column widths written by one start of the window and read back by the next.
#include "dialogs/FileDialog.h"
#include "dialogs/MessageBox.h"
#include "dialogs/MessageUnit2.h"
#include "engine/results/ResultsModel.h"
#include "grid/ResultsGrid.h"
#include "mainwindow/HistoryComboBox.h"
#include "mainwindow/TidemarkUnit.h"
#include "platform/settings/IniFile.h"
#include "program/TidemarkApplication.h"
#include "tests/mainwindow/MainWindowFixtures.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/WriteProtection.h"

#include <filesystem>

#include <QAction>
#include <QScreen>
#include <QtTest>

#include <sys/stat.h>

using namespace tidemark;
using namespace tidemark::test;

namespace {

// The one engine list every test writes into its installation before the window is shown; column 5
// of the saved rows names its first field, Alpha.
const std::vector<Installation::Engine> engines = {
    {"Alpha", "Demo North", "http://alpha.example/", "Alpha's notes"},
};

// A window over the installation, shown and active, the installation's root as program folder.
std::unique_ptr<TTidemarkForm> showWindow(const Installation& installation) {
    auto form = std::make_unique<TTidemarkForm>(installation.root().string());
    form->show();
    QApplication::setActiveWindow(form.get());
    // A window that never becomes active only logs a warning, so the test goes on and fails later
    // at the check that depends on focus, not here.
    if (!QTest::qWaitForWindowActive(form.get()))
        qWarning("the main window did not become active");
    return form;
}

// Copies every cell of every model row into plain rows, so the grid before the save and after the
// open can be compared with ==. It reads all ResultsModel::columnCount columns, not only the five
// whose widths are checked.
std::vector<ResultsModel::Row> rowsOf(const ResultsModel& results) {
    std::vector<ResultsModel::Row> rows;
    for (int row = 0; row < results.rowCount(); ++row) {
        ResultsModel::Row& copy = rows.emplace_back();
        for (int column = 0; column < ResultsModel::columnCount; ++column)
            copy[static_cast<std::size_t>(column)] = results.cell(column, row);
    }
    return rows;
}

// Reads the view's widths for the first columns only; every caller passes 5, so later columns play
// no part in the comparisons.
std::vector<int> widthsOf(const MainWindowControls& ui, int columns) {
    std::vector<int> widths;
    for (int column = 0; column < columns; ++column)
        widths.push_back(ui.AdvStringGrid1->columnWidth(column));
    return widths;
}

// Returns the settings file from the installation root as one string, so the searches below can
// match its CRLF line ends.
std::string formIni(const Installation& installation) {
    return readFile(installation.root() / "FORM.INI");
}

} // namespace

class TestWindowSettings final : public QObject {
    Q_OBJECT

private slots:
    // Clears the hooks of all three dialog kinds, so answers queued or dialogs recorded by one
    // test never reach the next.
    void init() {
        MessageBox::resetTestHooks();
        TMessageForm::resetTestHooks();
        FileDialog::resetTestHooks();
    }

    // Each test must take every message box and message form it caused; anything left over fails
    // here, so an unexpected message is never silent. File dialogs are not checked here.
    void cleanup() {
        QCOMPARE(MessageBox::takeShown().size(), 0);
        QCOMPARE(TMessageForm::takeShownRequests().size(), 0);
    }

    void savedGridOpensWithTheSameRowsHeadersAndWidths() {
        Installation installation;
        installation.writeEngines(engines);
        const auto form = showWindow(installation);
        const MainWindowControls ui(*form);
        QVERIFY(addResults(*form, [](ResultsModel& results) {
            // Row 1 already exists, so addRow runs only for rows 2 and 3. Each row holds a link
            // with a comma and a cell with quotes, and both must come back unchanged from the
            // file.
            for (int row = 1; row <= 3; ++row) {
                if (row > 1)
                    results.addRow();
                const std::string n = std::to_string(row);
                results.setCell(0, row, "12/12/2026");
                results.setCell(1, row, n);
                results.setCell(2, row, "1");
                results.setCell(3, row,
                                "<a href=\"http://site.example/" + n + "\">site, " + n + "</a>");
                results.setCell(4, row, "\"blue widgets\"");
                results.setCell(5, row, "Alpha");
            }
        }));
        const ResultsModel& results = shownResults(*form);
        // These two widths differ from the 64-pixel default, so a file that dropped them would
        // fail the width comparison after the open.
        ui.AdvStringGrid1->setColumnWidth(0, 91);
        ui.AdvStringGrid1->setColumnWidth(3, 150);
        const auto savedRows = rowsOf(results);
        const auto savedWidths = widthsOf(ui, 5);

        // Two folders let the test tell apart the open dialog's starting folder, which is the
        // save's folder, from the results folder the open moves to.
        const auto first = installation.root() / "first";
        const auto second = installation.root() / "second";
        std::filesystem::create_directories(first);
        std::filesystem::create_directories(second);
        const std::string saved = (first / "kept").string();
        // The dialog returns the name without an extension; the save adds .td, as the read of
        // saved + ".td" shows.
        FileDialog::setNextFileName(QString::fromStdString(saved));
        QVERIFY(triggerAction(*form, "Save2"));
        QCOMPARE(FileDialog::takeShown().value(0).title,
                 QStringLiteral("Save contents of Tidemark"));
        // The file begins with its header line and then a cw line giving column 0 its 91 pixels,
        // all with CRLF line ends.
        QVERIFY(readFile(saved + ".td").starts_with("6,4\r\ncw 0,91\r\n"));
        QCOMPARE(resultsFolder(*form), first.string());

        // Clearing the rows and shrinking the widths means the rows and widths seen after the open
        // can only come from the file. With no rows, Save2 is disabled.
        QVERIFY(triggerAction(*form, "ClearResults2"));
        ui.AdvStringGrid1->setColumnWidth(0, 30);
        ui.AdvStringGrid1->setColumnWidth(3, 30);
        QVERIFY(!ui.Save2->isEnabled());
        // Opened from another folder: the dialog starts in the folder of the save, and the
        // results folder moves on to the opened file's.
        std::filesystem::copy_file(saved + ".td", second / "kept.td");
        FileDialog::setNextFileName(QString::fromStdString((second / "kept.td").string()));
        QVERIFY(triggerAction(*form, "Open2"));
        const auto shown = FileDialog::takeShown();
        QCOMPARE(shown.value(0).title, QStringLiteral("Open a Tidemark file"));
        QCOMPARE(shown.value(0).folder, QString::fromStdString(first.string()));
        QVERIFY(rowsOf(shownResults(*form)) == savedRows);
        QCOMPARE(widthsOf(ui, 5), savedWidths);
        // The view also shows three rows, the same count the model held at the save.
        QCOMPARE(ui.AdvStringGrid1->model()->rowCount(), 3);
        QCOMPARE(ui.AdvStringGrid1->model()->headerData(3, Qt::Horizontal).toString(),
                 QStringLiteral("URL"));
        QVERIFY(ui.Save2->isEnabled()); // the results menus follow the opened rows
        QVERIFY(!saveScreenshot(form.get(), QStringLiteral("results-file-opened")).isEmpty());
        QCOMPARE(resultsFolder(*form), second.string());
    }

    // Two starts over one installation: the first changes histories, a width and the placement,
    // then closes maximized. The second must show all of these.
    void settingsWrittenByOneStartAreReadByTheNext() {
        Installation installation;
        installation.writeEngines(engines);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        {
            // First start without FORM.INI: design size, centred, no histories, 64-pixel columns.
            const auto form = showWindow(installation);
            const MainWindowControls ui(*form);
            QCOMPARE(form->size(), QSize(694, 514));
            // Centred means the window's centre lies within 2 pixels, by Manhattan length, of the
            // centre of the available screen area.
            QVERIFY((form->geometry().center() - screen.center()).manhattanLength() <= 2);
            QCOMPARE(ui.LUCombo1->count(), 0);
            QCOMPARE(ui.LUCombo2->count(), 0);
            QCOMPARE(widthsOf(ui, 5), std::vector<int>(5, 64));

            // Terms are added oldest first; the history keeps the newest first, as the read back
            // in the second start shows.
            for (const char* term : {"plain", "  padded  ", "\"blue widgets\""})
                ui.LUCombo1->addToHistory(QString::fromUtf8(term));
            ui.LUCombo2->addToHistory(QStringLiteral("site.example"));
            ui.AdvStringGrid1->setColumnWidth(1, 77);
            // The normal size is set before the window is maximized, so 700 by 560 is the size
            // written out and restored when the second start leaves maximized.
            form->resize(700, 560);
            form->showMaximized();
            QTRY_VERIFY(form->isMaximized());
            // Closing the window writes FORM.INI.
            form->close();
            QVERIFY(!form->isVisible());
        }
        const std::string written = formIni(installation);
        // Item1 holds the newest term. A value holding quotes is wrapped in quotes with each inner
        // quote doubled, a value with edge blanks is wrapped in quotes, and a plain value is
        // written bare. Unused slots up to Item15 are written empty.
        QVERIFY(written.find("[FennickST]\r\nItem1=\"\"blue widgets\"\"\r\nItem2=\"  padded  \"\r\n"
                             "Item3=plain\r\nItem4=\r\n") != std::string::npos);
        QVERIFY(written.find("Item15=\r\n[FennickURL]\r\nItem1=site.example\r\n") !=
                std::string::npos);
        // Every column width is written, including the ones left at 64.
        QVERIFY(written.find("[FennickURLGrid]\r\nCol0=64\r\nCol1=77\r\nCol2=64\r\n") !=
                std::string::npos);
        QVERIFY(written.find("Maximized=1\r\n") != std::string::npos);
        {
            const auto form = showWindow(installation);
            const MainWindowControls ui(*form);
            // The values come back unquoted, with their blanks and inner quotes intact.
            QCOMPARE(ui.LUCombo1->history(),
                     QStringList({"\"blue widgets\"", "  padded  ", "plain"}));
            QCOMPARE(ui.LUCombo2->history(), QStringList({"site.example"}));
            QCOMPARE(ui.AdvStringGrid1->columnWidth(1), 77);
            // The window comes back maximized, and showNormal restores the size it had before the
            // maximize.
            QTRY_VERIFY(form->isMaximized());
            form->showNormal();
            QTRY_COMPARE(form->size(), QSize(700, 560));
            form->close();
        }
    }

    // A hand-edited FORM.INI with LF line ends: 20 history items, a hex width, a width that is not
    // a number, and a placement with a negative right edge.
    void longHistoryAndHexWidthFromAnEditedFile() {
        Installation installation;
        installation.writeEngines(engines);
        std::string file = "[FennickST]\n";
        for (int n = 1; n <= 20; ++n)
            file += "Item" + std::to_string(n) + "=term " + std::to_string(n) + "\n";
        // Col3=0x50 is read as hex, giving 80. Col4=wide is not a number, so the column keeps 64.
        // Left=0 with Right=-5 gives no usable width, so the design size is used.
        file += "[FennickURLGrid]\nCol3=0x50\nCol4=wide\n[TDForm]\nLeft=0\nRight=-5\n";
        writeFile(installation.root() / "FORM.INI", file);
        QStringList newest;
        for (int n = 1; n <= 15; ++n)
            newest << QStringLiteral("term %1").arg(n);
        {
            const auto form = showWindow(installation);
            const MainWindowControls ui(*form);
            // The first start shows all 20 items from the file, more than the 15 slots that a
            // close writes.
            QCOMPARE(ui.LUCombo1->count(), 20);
            QCOMPARE(ui.AdvStringGrid1->columnWidth(3), 80);
            QCOMPARE(ui.AdvStringGrid1->columnWidth(4), 64);
            QCOMPARE(form->size(), QSize(694, 514)); // no width: the design size
            form->close();
        }
        // The close rewrites the history in 15 slots, so Item16 to Item20 are gone and the next
        // start sees terms 1 to 15 in their order.
        QVERIFY(formIni(installation).find("Item16") == std::string::npos);
        const auto form = showWindow(installation);
        const MainWindowControls ui(*form);
        QCOMPARE(ui.LUCombo1->history(), newest);
        form->close();
    }

    // The window opens with its design state, but what the file holds is the user's: the close
    // leaves it and says why, once.
    void settingsFileThatCannotBeReadIsReportedOnceAndKept() {
        Installation installation;
        installation.writeEngines(engines);
        const auto path = installation.root() / "FORM.INI";
        // One byte over IniFile::maxFileSize makes the file unreadable; the history text sits at
        // its start, so any rewrite would show there.
        const unsigned long long size = IniFile::maxFileSize + 1;
        makeSparseFile(path, "[FennickST]\r\nItem1=kept\r\n", size);
        const auto form = showWindow(installation);
        const MainWindowControls ui(*form);
        // Nothing is loaded from the oversized file, and no message appears at start; the report
        // waits for the close.
        QCOMPARE(ui.LUCombo1->count(), 0);
        ui.LUCombo1->addToHistory(QStringLiteral("new term"));
        QVERIFY(MessageBox::takeShown().isEmpty());
        // Queues the answer to the single message the close shows.
        MessageBox::setNextAnswer(QMessageBox::Ok);
        form->close();
        QVERIFY(!form->isVisible());
        const auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QString::fromStdString("Cannot read \"" + path.string() +
                                                       "\": it is larger than 4 MiB."));
        // The size and the first bytes are unchanged, so the new term was not written over the
        // file the window could not read.
        QCOMPARE(std::filesystem::file_size(path), size);
        QVERIFY(readFile(path).starts_with("[FennickST]\r\nItem1=kept\r\n"));
    }

    void readOnlyProgramFolderIsReportedAndTheWindowStillCloses() {
        Installation installation;
        installation.writeEngines(engines);
        const auto form = showWindow(installation);
        const MainWindowControls ui(*form);
        // FORM.INI is written after the window opened, so this is the content the close would
        // replace.
        const std::string before = "[FennickST]\r\nItem1=kept\r\n";
        writeFile(installation.root() / "FORM.INI", before);
        ui.LUCombo1->addToHistory(QStringLiteral("new term"));
        ::chmod(installation.root().c_str(), 0555);
        // One answer for each of the two expected messages: FORM.INI, then the machine hive.
        MessageBox::setNextAnswer(QMessageBox::Ok);
        MessageBox::setNextAnswer(QMessageBox::Ok);
        {
            // The close runs inside ModesEnforced's scope, which ends before the folder's mode is
            // restored.
            ModesEnforced modes;
            form->close();
        }
        ::chmod(installation.root().c_str(), 0755);
        QVERIFY(!form->isVisible());
        const auto shown = MessageBox::takeShown();
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown[0].text,
                 QString::fromStdString("Unable to write to " +
                                        (installation.root() / "FORM.INI").string() + "."));
        // The machine hive lives in the same folder here, so its write fails as well.
        QCOMPARE(shown.size(), 2);
        // The failed write leaves the earlier content byte for byte.
        QCOMPARE(formIni(installation), before);
    }
};

// The application object is built before the test runs, since every test creates windows.
int main(int argc, char** argv) {
    TidemarkApplication application(argc, argv);
    TestWindowSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_WindowSettings.moc"
