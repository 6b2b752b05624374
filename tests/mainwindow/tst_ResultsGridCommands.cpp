// The results grid's commands in the main window, driven as a user drives them: the popup on the
// right button, Delete after a right click, the copies, the shortcuts while the grid has the
// focus, header clicks, Clear, Print without a printer, Preview and Page Setup.
#include "dialogs/MessageBox.h"
#include "dialogs/MessageUnit2.h"
#include "engine/pages/HitTest.h"
#include "engine/results/ResultsClipboard.h"
#include "engine/results/ResultsModel.h"
#include "grid/ResultsGrid.h"
#include "grid/printing/GridPreviewWindow.h"
#include "grid/printing/GridPrinting.h"
#include "grid/printing/PrintSettingsDialog.h"
#include "mainwindow/HistoryComboBox.h"
#include "mainwindow/TidemarkUnit.h"
#include "tests/mainwindow/MainWindowFixtures.h"

#include <QAction>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QtTest>

using namespace tidemark;
using namespace tidemark::test;

namespace {

// init writes this one engine before each case, so every window starts with a script table.
const std::vector<Installation::Engine> engines = {
    {"Finder", "Demo North", "http://find.test/", "Finder's notes"},
};

// Hits with ranks `ranks`, as a poll writes them, added through a results file.
bool addHits(QWidget& form, std::initializer_list<int> ranks) {
    // Each rank becomes a row with the same domain, term, URL and engine, so the rank alone tells
    // rows apart; the result of addResults is passed on for callers to check.
    return addResults(form, [&](ResultsModel& results) {
        for (int rank : ranks)
            AppendResultRow(results, ResultRowValues{rank, 1, "abc.test", "blue whale",
                                                     "http://find.test/?q=blue", "Finder",
                                                     "http://find.test/"});
    });
}

// Reads column 1 of each row after row 0, the model's header row.
std::vector<std::string> ranks(QWidget& form) {
    std::vector<std::string> found;
    for (int row = 1; row < shownResults(form).rowCount(); ++row)
        found.push_back(shownResults(form).cell(1, row));
    return found;
}

QPoint cellCentre(ResultsGrid* grid, int resultRow, int column = 1) {
    // The grid's model has no header row, so result row r sits at model row r - 1.
    return grid->visualRect(grid->model()->index(resultRow - 1, column)).center();
}

void rightClick(QWidget* widget, const QPoint& at) {
    QTest::mouseClick(widget, Qt::RightButton, Qt::NoModifier, at);
}

bool popupShown(const MainWindowControls& ui) {
    // Read and then hidden, so each check starts with the menu closed.
    const bool shown = ui.JvPopupMenu1->isVisible();
    ui.JvPopupMenu1->hide();
    return shown;
}

void clickHeader(ResultsGrid* grid, int column, int offset = -1) {
    QHeaderView* header = grid->horizontalHeader();
    const int left = header->sectionViewportPosition(column);
    // A negative offset clicks the section's middle; otherwise the click lands that many pixels
    // from its left edge, as on the border.
    const int x = offset < 0 ? left + header->sectionSize(column) / 2 : left + offset;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(x, header->height() / 2));
}

} // namespace

class TestResultsGridCommands final : public QObject {
    Q_OBJECT

private slots:
    void init() {
        MessageBox::resetTestHooks();
        TMessageForm::resetTestHooks();
        GridPrinting::resetTestHooks();
        // A fresh installation per case, dropped again in cleanup.
        installation_ = std::make_unique<Installation>();
        installation_->writeEngines(engines);
    }
    void cleanup() {
        // Every case must take the message boxes it caused; one left over fails it.
        QCOMPARE(MessageBox::takeShown().size(), 0);
        installation_.reset();
    }

    void popupOpensOnARightReleaseOnlyWithResults() {
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        ResultsGrid* grid = ui.AdvStringGrid1;
        rightClick(grid->viewport(), cellCentre(grid, 1));
        // The grid is empty, so the click opens nothing.
        QVERIFY(!popupShown(ui)); // no results, no menu

        QVERIFY(addHits(*form, {1, 2, 3}));
        // A press alone opens nothing, yet it marks its row for Delete; its release opens the
        // menu.
        QTest::mousePress(grid->viewport(), Qt::RightButton, {}, cellCentre(grid, 2));
        QVERIFY(!ui.JvPopupMenu1->isVisible());
        QVERIFY(triggerAction(*form, "Delete2"));
        // The pressed row, rank 2, is gone though the menu never opened.
        QCOMPARE(ranks(*form), (std::vector<std::string>{"1", "3"}));
        QTest::mouseRelease(grid->viewport(), Qt::RightButton, {}, cellCentre(grid, 2));
        QVERIFY(popupShown(ui));
        // The header row and below the last row still open the menu.
        rightClick(grid->horizontalHeader()->viewport(), QPoint(20, 8));
        QVERIFY(popupShown(ui));
        rightClick(grid->viewport(), QPoint(20, grid->viewport()->height() - 4));
        QVERIFY(popupShown(ui));
        // A left release opens nothing.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 1));
        QVERIFY(!popupShown(ui));
        // The popup holds three actions, and Delete is enabled while there are results.
        QCOMPARE(ui.JvPopupMenu1->actions().size(), 3);
        QVERIFY(ui.Delete2->isEnabled());
    }

    // Before any right click Delete acts on the header row: nothing goes.
    void deleteBeforeAnyRightClickDeletesNothing() {
        const auto form = showMainWindow();
        QVERIFY(addHits(*form, {1, 2}));
        QVERIFY(triggerAction(*form, "Delete2"));
        QCOMPARE(ranks(*form), (std::vector<std::string>{"1", "2"}));
    }

    void deleteActsOnTheRightClickedRow() {
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        ResultsGrid* grid = ui.AdvStringGrid1;
        QVERIFY(addHits(*form, {1, 2, 3}));
        rightClick(grid->viewport(), cellCentre(grid, 3));
        popupShown(ui);
        QVERIFY(triggerAction(*form, "Delete2"));
        // The right click on result row 3 made Delete remove rank 3.
        QCOMPARE(ranks(*form), (std::vector<std::string>{"1", "2"}));
        QVERIFY(triggerAction(*form, "Delete2")); // row 3 is gone: nothing
        QCOMPARE(ranks(*form), (std::vector<std::string>{"1", "2"}));

        // Sorted after the right click: Delete takes whatever row now stands there.
        rightClick(grid->viewport(), cellCentre(grid, 2));
        popupShown(ui);
        clickHeader(grid, 1);
        clickHeader(grid, 1); // descending: 2, 1
        // Two clicks on the rank header sort descending, putting rank 2 in the right-clicked row.
        QCOMPARE(ranks(*form), (std::vector<std::string>{"2", "1"}));
        QVERIFY(triggerAction(*form, "Delete2"));
        QCOMPARE(ranks(*form), (std::vector<std::string>{"2"}));

        // Header and outside: nothing.
        rightClick(grid->horizontalHeader()->viewport(), QPoint(20, 8));
        popupShown(ui);
        QVERIFY(triggerAction(*form, "Delete2"));
        rightClick(grid->viewport(), QPoint(20, grid->viewport()->height() - 4));
        popupShown(ui);
        QVERIFY(triggerAction(*form, "Delete2"));
        QCOMPARE(ranks(*form), (std::vector<std::string>{"2"}));

        // The only result leaves an empty row; the menus stay until they are next updated.
        rightClick(grid->viewport(), cellCentre(grid, 1));
        popupShown(ui);
        QVERIFY(triggerAction(*form, "Delete2"));
        // Deleting the last result leaves one empty row: the grid keeps a row, and the results
        // model its header and that row.
        QCOMPARE(ranks(*form), (std::vector<std::string>{""}));
        QCOMPARE(grid->model()->rowCount(), 1);
        QVERIFY(ui.Print2->isEnabled() && ui.ClearResults2->isEnabled());
        QVERIFY(triggerAction(*form, "Delete2")); // the empty row stays
        // The empty row is not removed by a further Delete.
        QCOMPARE(shownResults(*form).rowCount(), 2);
    }

    void shortcutsActWhileTheGridHasTheFocus() {
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        ResultsGrid* grid = ui.AdvStringGrid1;
        QVERIFY(addHits(*form, {1, 2, 3}));
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        grid->selectRow(0);
        // Ctrl+T copies what ClipboardText builds for result row 1 alone.
        QTest::keyClick(grid, Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(),
                 QString::fromStdString(ClipboardText(shownResults(*form), 1, 1, true)));
        // Grid rows 0 and 1 hold result rows 1 and 2, the range the Ctrl+Insert copy is compared
        // with.
        grid->selectionModel()->select(
            QItemSelection(grid->model()->index(0, 0), grid->model()->index(1, 5)),
            QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(grid, Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(),
                 QString::fromStdString(ClipboardText(shownResults(*form), 1, 2, false)));
        // The copy holds tab-separated cells and CRLF line ends.
        QVERIFY(QApplication::clipboard()->text().contains(
            QStringLiteral("\tabc.test\tblue whale\tFinder\r\n")));

        rightClick(grid->viewport(), cellCentre(grid, 2));
        popupShown(ui);
        grid->setFocus();
        // Delete acts on the row right-clicked just before, rank 2.
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(ranks(*form), (std::vector<std::string>{"1", "3"}));

        // The File menu's Ctrl+C clears, also while the grid has the focus.
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(!shownResults(*form).hasResults());
        QVERIFY(addHits(*form, {1, 3}));

        // Elsewhere the keys belong to the box with the focus.
        ui.LUCombo1->setFocus();
        QTRY_VERIFY(ui.LUCombo1->hasFocus());
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::ControlModifier);
        // Neither Delete nor Ctrl+T reached the grid: the results and the clipboard are as they
        // were.
        QCOMPARE(ranks(*form), (std::vector<std::string>{"1", "3"}));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
    }

    void headerClicksSortOnlyUnderTheRules() {
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        ResultsGrid* grid = ui.AdvStringGrid1;
        QVERIFY(addHits(*form, {3}));
        clickHeader(grid, 1);
        // With one result row a header click does not sort, so the sorter holds no keys.
        QVERIFY(grid->sorter().keys().empty()); // one result row
        QVERIFY(addHits(*form, {1, 2}));
        clickHeader(grid, 3);    // URL
        clickHeader(grid, 1, 2); // on the border
        // The order is still as added: the click on the rank header's border did not sort by rank.
        QCOMPARE(ranks(*form), (std::vector<std::string>{"3", "1", "2"}));
        clickHeader(grid, 1);
        // A click in the middle of the rank header sorts ascending.
        QCOMPARE(ranks(*form), (std::vector<std::string>{"1", "2", "3"}));
        QVERIFY(saveScreenshot(form.get(), QStringLiteral("main-window-sorted-results")).size() >
                0);
    }

    void clearEmptiesTheGridWithoutAQuestion() {
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        QVERIFY(addHits(*form, {1, 2}));
        ui.AdvStringGrid1->setColumnWidth(1, 70);
        QVERIFY(triggerAction(*form, "ClearResults2"));
        QCOMPARE(shownResults(*form).rowCount(), 2);
        QVERIFY(!shownResults(*form).hasResults());
        // Clear keeps the header and one empty row, keeps the column widths and turns Print off,
        // all without asking.
        QCOMPARE(ui.AdvStringGrid1->columnWidth(1), 70);
        QVERIFY(!ui.Print2->isEnabled());
        QVERIFY(TMessageForm::takeShownRequests().isEmpty());
    }

    void printWithoutAPrinterSaysSo() {
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        QVERIFY(addHits(*form, {1}));
        // A default-printer lookup that returns null, as on a machine with no printer.
        GridPrinting::setDefaultPrinterForTests([] { return nullptr; });
        MessageBox::setNextAnswer(QMessageBox::Ok);
        QVERIFY(triggerAction(*form, "Print2"));
        const auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].text.startsWith(QStringLiteral("No printer is set up.")));
    }

    void previewOpensOverTheScreen() {
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        QVERIFY(addHits(*form, {1, 2}));
        QRect geometry;
        QString title;
        onNextModal([&](QWidget* modal) {
            // The frame's top-left with the window's size; together they must cover the whole
            // screen.
            geometry = QRect(modal->frameGeometry().topLeft(), modal->size());
            title = modal->windowTitle();
            // Clicking Close ends the modal preview, so triggerAction can return.
            static_cast<GridPreviewWindow*>(modal)->closeButton()->click();
        });
        QVERIFY(triggerAction(*form, "Preview2"));
        QCOMPARE(title, QStringLiteral("Preview"));
        QCOMPARE(geometry, form->screen()->geometry());
    }

    void pageSetupCancelPutsTheSettingsBack() {
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        QVERIFY(addHits(*form, {1}));
        const PrintSettings before = ui.AdvStringGrid1->printSettings();
        // Cancel first, then OK: the cancelled dialog must put back the borders the radio button
        // changed, and the accepted one keeps None.
        for (const bool confirm : {false, true}) {
            onNextModal([confirm](QWidget* modal) {
                auto* dialog = qobject_cast<PrintSettingsDialog*>(modal);
                QVERIFY(dialog != nullptr);
                dialog->findChild<QRadioButton*>(QStringLiteral("bordersNone"))->setChecked(true);
                confirm ? dialog->accept() : dialog->reject();
            });
            QVERIFY(triggerAction(*form, "PageSetup2"));
            QCOMPARE(ui.AdvStringGrid1->printSettings().borders,
                     confirm ? BorderLines::None : before.borders);
        }
    }

private:
    std::unique_ptr<Installation> installation_;
};

// QTEST_MAIN creates a plain application object, where the other test files create the program's
// own.
QTEST_MAIN(TestResultsGridCommands)
#include "tst_ResultsGridCommands.moc"
