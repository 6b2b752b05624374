/*
 * Tests the results-file commands and the file dialog wrapper they use. Save and Open are driven
 * through FileDialog's test queue: setNextFileName supplies the answer, takeShown returns the
 * requests the commands made, and cleanup resets those hooks and MessageBox's after each case. The
 * export folder string is passed by reference, and the tests check whether it follows the chosen
 * file's folder after each success and each failure. The last cases show the real QFileDialog
 * through onNextModal to read its settings, and call the suffix rule directly.
 */
#include "dialogs/FileDialog.h"
#include "dialogs/MessageBox.h"
#include "engine/results/ResultsFile.h"
#include "mainwindow/ResultsFileCommands.h"
#include "platform/Exceptions.h"
#include "program/TidemarkApplication.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestPaths.h"

#include <string>

#include <QFileDialog>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

using namespace tidemark;
using tidemark::test::readFile;
using tidemark::test::TempDir;
using tidemark::test::writeFile;

namespace {

// A grid of six columns whose widths the commands read and set; the rows live in the model.
struct Grid {
    // Widths 50 to 55 make each column recognisable in the saved file's cw lines.
    Grid() : table(2, 6) {
        view.setModel(&table);
        for (int column = 0; column < 6; ++column)
            view.setColumnWidth(column, 50 + column);
    }
    QStandardItemModel table;
    QTableView view;
    // The cell data the commands write and replace; the view only lends its column widths.
    ResultsModel results;
};

// Goes through the path's native string, so the result compares equal to paths built the same way.
QString qs(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// Returns the message of an Exception the action throws, or the fixed text "(no error)", so a
// comparison with an expected message fails readably when nothing was thrown.
std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& error) {
        return error.message();
    }
    return "(no error)";
}

} // namespace

class TestResultsFileCommands final : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        FileDialog::resetTestHooks();
        MessageBox::resetTestHooks();
    }

    void saveShowsItsDialogInTheFolderAndFollowsTheChosenFile() {
        TempDir folder;
        Grid grid;
        grid.results.setCell(0, 1, "12/12/26");
        ResultsFileCommands commands(&grid.view, grid.results, &grid.view);
        std::string exportFolder = "/start/folder";

        // The name has no extension, yet the file is expected as first.td: the command adds the td
        // suffix.
        FileDialog::setNextFileName(qs(folder / "first"));
        commands.Save(exportFolder);
        const auto shown = FileDialog::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].mode, FileDialog::Mode::save);
        QCOMPARE(shown[0].title, QStringLiteral("Save contents of Tidemark"));
        QCOMPARE(shown[0].filter, QStringLiteral("Tidemark File (*.td)"));
        QCOMPARE(shown[0].defaultSuffix, QStringLiteral("td"));
        // The dialog opens in the folder passed in, and before any save it offers no file name.
        QCOMPARE(shown[0].folder, QStringLiteral("/start/folder"));
        QCOMPARE(shown[0].fileName, QString());
        // After a successful save, exportFolder holds the folder of the chosen file.
        QCOMPARE(exportFolder, folder.path().string());
        // The file opens with a line of counts, 6,2, then a cw line per column with its width, 50
        // then 51, each ended by CRLF.
        QVERIFY(readFile(folder / "first.td").starts_with("6,2\r\ncw 0,50\r\ncw 1,51\r\n"));

        // Cancelled: nothing written, the folder stays; the last name is offered again.
        exportFolder = "/elsewhere";
        // An empty name is what a cancelled dialog returns.
        FileDialog::setNextFileName(QString());
        commands.Save(exportFolder);
        // The name offered next is the last saved one, with the extension the save added.
        QCOMPARE(FileDialog::takeShown().value(0).fileName, QStringLiteral("first.td"));
        QCOMPARE(exportFolder, std::string("/elsewhere"));

        // An existing file is replaced without a question.
        grid.results.setCell(0, 1, "changed");
        FileDialog::setNextFileName(qs(folder / "first.td"));
        commands.Save(exportFolder);
        // Cells are written as column,row,text lines, so setCell(0, 1) comes back as 0,1,changed.
        QVERIFY(readFile(folder / "first.td").find("0,1,changed\r\n") != std::string::npos);
        // No question about replacing the file was shown.
        QCOMPARE(MessageBox::takeShown().size(), 0);
    }

    void failedSaveKeepsTheFolder() {
        TempDir folder;
        Grid grid;
        ResultsFileCommands commands(&grid.view, grid.results, &grid.view);
        std::string exportFolder = "/start";
        // The folder "missing" does not exist, so the file cannot be created there.
        const std::string target = (folder / "missing" / "x.td").string();
        FileDialog::setNextFileName(QString::fromStdString(target));
        // The error names the full target path, and the folder must stay as it was.
        QCOMPARE(errorOf([&] { commands.Save(exportFolder); }), "Cannot Create " + target);
        QCOMPARE(exportFolder, std::string("/start"));
    }

    void openReadsTheFileAndRefreshesTheMenusUnlessItFails() {
        TempDir folder;
        Grid grid;
        ResultsFileCommands commands(&grid.view, grid.results, &grid.view);
        // Three rows by the count line, widths for columns 0 and 4, and two cells in column 0.
        writeFile(folder / "saved.td", "6,3\r\ncw 0,70\r\ncw 4,90\r\n0,1,first\r\n0,2,second\r\n");
        std::string exportFolder = "/start";
        int menuUpdates = 0;
        const auto update = [&] { ++menuUpdates; };

        // Given without extension, the name still finds saved.td.
        FileDialog::setNextFileName(qs(folder / "saved"));
        commands.Open(exportFolder, update);
        const auto shown = FileDialog::takeShown();
        QCOMPARE(shown.value(0).mode, FileDialog::Mode::open);
        QCOMPARE(shown.value(0).title, QStringLiteral("Open a Tidemark file"));
        QCOMPARE(shown.value(0).folder, QStringLiteral("/start"));
        QCOMPARE(grid.results.rowCount(), 3);
        QCOMPARE(grid.results.cell(0, 2), std::string("second"));
        QCOMPARE(grid.view.columnWidth(0), 70);
        QCOMPARE(grid.view.columnWidth(4), 90);
        QCOMPARE(exportFolder, folder.path().string());
        // A successful open runs the menu update once.
        QCOMPARE(menuUpdates, 1);

        FileDialog::setNextFileName(QString());
        exportFolder = "/other";
        commands.Open(exportFolder, update);
        // A cancelled open offers the last opened name and leaves the folder alone, yet it still
        // runs the menu update, taking the count to 2.
        QCOMPARE(FileDialog::takeShown().value(0).fileName, QStringLiteral("saved.td"));
        QCOMPARE(exportFolder, std::string("/other"));
        QCOMPARE(menuUpdates, 2);

        const std::string typed = (folder / "typed.td").string();
        FileDialog::setNextFileName(QString::fromStdString(typed));
        // A typed name of a file that does not exist fails with the path in the message.
        QCOMPARE(errorOf([&] { commands.Open(exportFolder, update); }),
                 "Cannot open file " + typed);
        // A first line that is not a count pair makes the file unreadable.
        writeFile(folder / "bad.td", "abc\r\n0,1,x\r\n");
        FileDialog::setNextFileName(qs(folder / "bad.td"));
        QCOMPARE(errorOf([&] { commands.Open(exportFolder, update); }),
                 "File contains no data or corrupt file " + (folder / "bad.td").string());
        // Neither failure runs the menu update, moves the folder or touches the three loaded rows.
        QCOMPARE(menuUpdates, 2);
        QCOMPARE(exportFolder, std::string("/other"));
        QCOMPARE(grid.results.rowCount(), 3);
    }

    // The real dialogs, shown and answered as a user would: the settings they open with and the
    // default extension on a typed name.
    void realDialogsOpenAsRequestedAndAddTheExtension() {
        TempDir folder;
        // The same checks for the save dialog and for the open dialog.
        for (const auto mode : {FileDialog::Mode::save, FileDialog::Mode::open}) {
            QString title;
            QStringList filters;
            QString suffix;
            QString directory;
            // Each starts opposite to the value the mode expects, so a dialog the hook never read
            // fails the comparisons.
            bool confirmsOverwrite = true;
            QFileDialog::FileMode fileMode = QFileDialog::ExistingFiles;
            QString offered;
            tidemark::test::onNextModal([&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                if (dialog == nullptr)
                    return; // the test fails on what it did not see; the helper closes it
                title = dialog->windowTitle();
                filters = dialog->nameFilters();
                suffix = dialog->defaultSuffix();
                directory = dialog->directory().absolutePath();
                confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
                fileMode = dialog->fileMode();
                // The name box is looked up by the object name Qt gives it in its own dialog; when
                // it is absent the hook stops and the comparisons fail.
                auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (nameBox == nullptr)
                    return;
                offered = nameBox->text();
                nameBox->setText(QStringLiteral("typed"));
                // Queued, so the accept runs after this hook returns, inside the dialog's own
                // event loop.
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            });
            const QString chosen = FileDialog::show(
                nullptr, {mode, QStringLiteral("Title"), QStringLiteral("Tidemark File (*.td)"),
                          QStringLiteral("td"), qs(folder.path()), QStringLiteral("last.td")});
            QCOMPARE(title, QStringLiteral("Title"));
            QCOMPARE(filters, QStringList{QStringLiteral("Tidemark File (*.td)")});
            QCOMPARE(suffix, QStringLiteral("td"));
            QCOMPARE(directory, qs(folder.path()));
            QCOMPARE(offered, QStringLiteral("last.td"));
            // The typed name comes back in the dialog's folder with the default suffix added.
            QCOMPARE(chosen, qs(folder / "typed.td"));
            // The save dialog must not ask before replacing, and the open dialog takes any name,
            // even one of a file that does not exist yet.
            if (mode == FileDialog::Mode::save)
                QVERIFY(!confirmsOverwrite);
            else
                QCOMPARE(fileMode, QFileDialog::AnyFile);
        }
    }

    void plainDialogsAskBeforeReplacingAndOpenOnlyExistingFiles() {
        bool confirmsOverwrite = false;
        QFileDialog::FileMode openMode = QFileDialog::AnyFile;
        const auto inspect = [&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                if (dialog->acceptMode() == QFileDialog::AcceptSave)
                    confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
                else
                    openMode = dialog->fileMode();
                // Closing the dialog makes each call return an empty name.
                dialog->close();
            }
        };
        tidemark::test::onNextModal(inspect);
        QCOMPARE(FileDialog::getSaveFileName(nullptr, QStringLiteral("Save")), QString());
        tidemark::test::onNextModal(inspect);
        QCOMPARE(FileDialog::getOpenFileName(nullptr, QStringLiteral("Open")), QString());
        // Unlike show, the plain helpers ask before replacing and open only existing files.
        QVERIFY(confirmsOverwrite);
        QCOMPARE(openMode, QFileDialog::ExistingFile);

        // With an answer queued no dialog appears, and answeredFromQueue reports one call served
        // from the queue.
        FileDialog::setNextFileName(QStringLiteral("/a/settings"));
        QCOMPARE(FileDialog::getOpenFileName(nullptr, QStringLiteral("Open")),
                 QStringLiteral("/a/settings"));
        QCOMPARE(FileDialog::answeredFromQueue(), 1);
    }

    void defaultExtensionOnlyForNamesWithoutOne() {
        QCOMPARE(FileDialog::withDefaultSuffix("/a/b", "td"), QStringLiteral("/a/b.td"));
        QCOMPARE(FileDialog::withDefaultSuffix("/a/b.txt", "td"), QStringLiteral("/a/b.txt"));
        // Only the last path component is checked for a dot, so a dotted folder name still gets
        // the suffix.
        QCOMPARE(FileDialog::withDefaultSuffix("/a.d/b", "td"), QStringLiteral("/a.d/b.td"));
        // An empty name stays empty rather than becoming ".td".
        QCOMPARE(FileDialog::withDefaultSuffix("", "td"), QString());
    }
};

// The program's application object exists before qExec runs the cases.
int main(int argc, char** argv) {
    TidemarkApplication application(argc, argv);
    TestResultsFileCommands test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ResultsFileCommands.moc"
