/*
 * Tests ResultsGrid, the widget that shows a ResultsModel through a table model and a
 * ResultsHeaderView. The tests change the ResultsModel directly with appendHit, deleteResultRow
 * and clear. They then check what the grid's model reports and signals, what is drawn, and what
 * header clicks, right clicks and copies do. ResultsModel row 0 is the header row, so result row r
 * appears as grid row r - 1. An empty model still keeps one blank result row, so the grid then
 * shows one empty row.
 */
#include "engine/results/ResultRow.h"
#include "engine/results/ResultsClipboard.h"
#include "engine/results/ResultsModel.h"
#include "grid/ResultsGrid.h"
#include "grid/ResultsHeaderView.h"
#include "grid/ResultsTableModel.h"
#include "tests/support/GuiTestSupport.h"

#include <QClipboard>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace tidemark;

namespace {

// Fills the model's blank last row if there is one and otherwise adds a row, then writes all six
// cells from MakeResultRow. Only the rank and the engine name vary between hits. The model starts
// with one blank row, so the first hit reuses it and each later hit adds a row.
void appendHit(ResultsModel& results, int rank, const char* engine) {
    // All changes below happen inside one update scope, and the tests see them reach the grid as
    // one row insertion and one dataChanged.
    ResultsModel::UpdateScope update(results);
    // Every hit fills column 0 with the date, so an empty date means the last row is still blank.
    if (!results.cell(0, results.rowCount() - 1).empty())
        results.addRow();
    const int row = results.rowCount() - 1;
    const ResultsModel::Row cells =
        MakeResultRow(ResultRowValues{rank, 1, "abc.test", "blue whale", "http://find.test/?q=blue",
                                      engine, "http://find.test/"},
                      "12/1/2026");
    for (int column = 0; column < ResultsModel::columnCount; ++column)
        results.setCell(column, row, cells[static_cast<std::size_t>(column)]);
}

// Reads column 1 of every result row, skipping header row 0, to give the rank order after sorts.
std::vector<std::string> ranks(const ResultsModel& results) {
    std::vector<std::string> found;
    for (int row = 1; row < results.rowCount(); ++row)
        found.push_back(results.cell(1, row));
    return found;
}

// Left click on the middle of a header cell.
void clickHeader(ResultsGrid& grid, int column, Qt::KeyboardModifiers modifiers = {}) {
    QHeaderView* header = grid.horizontalHeader();
    // The click goes to the middle of the section, so it never falls in a border's resize zone.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, at);
}

} // namespace

class TestResultsGrid final : public QObject {
    Q_OBJECT

private slots:
    void showsTheResultsWithTheirHeaders() {
        ResultsModel results;
        ResultsGrid grid(results);
        // An empty ResultsModel still shows one blank row.
        QCOMPARE(grid.model()->rowCount(), 1);
        QCOMPARE(grid.model()->headerData(4, Qt::Horizontal).toString(),
                 QStringLiteral("Search Term"));
        // Only the first five widths are checked, because the last section stretches and its width
        // follows the grid's.
        for (int column = 0; column < 5; ++column)
            QCOMPARE(grid.columnWidth(column), ResultsGrid::DesignWidths[column]);
        QVERIFY(grid.horizontalHeader()->stretchLastSection());
        QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(grid.selectionBehavior(), QAbstractItemView::SelectRows);
        // The header row is as high as every result row.
        QCOMPARE(grid.horizontalHeader()->height(), ResultsGrid::RowHeight);
        QCOMPARE(ResultsGrid::RowHeight, 18);
        // The first hit fills the blank row and the second adds one, which gives two rows, not
        // three.
        appendHit(results, 3, "Finder");
        appendHit(results, 1, "B-Search");
        QCOMPARE(grid.model()->rowCount(), 2);
        QCOMPARE(grid.model()->index(1, 5).data().toString(), QStringLiteral("B-Search"));
        grid.resize(520, 120);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.selectRow(0);
        tidemark::test::saveScreenshot(&grid, QStringLiteral("results-grid"));
    }

    void aPointingHandShowsOverLinksOnly() {
        ResultsModel results;
        ResultsGrid grid(results);
        appendHit(results, 1, "Finder");
        grid.resize(640, 120);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QWidget* cells = grid.viewport();
        const QPoint onEngineLink =
            grid.visualRect(grid.model()->index(0, 5)).topLeft() + QPoint(6, 8);
        const QPoint onRank = grid.visualRect(grid.model()->index(0, 1)).center();
        // linkAt gives the link target under a point and an empty string elsewhere, and the cursor
        // follows it.
        QCOMPARE(grid.linkAt(onEngineLink), QStringLiteral("http://find.test/"));
        QTest::mouseMove(cells, onEngineLink);
        // QTRY_COMPARE waits, because the cursor changes only once the move event has been
        // handled.
        QTRY_COMPARE(cells->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(grid.linkAt(onRank).isEmpty());
        QTest::mouseMove(cells, onRank);
        QTRY_COMPARE(cells->cursor().shape(), Qt::ArrowCursor);
    }

    void anAppendedRowIsTheOnlyRowReported() {
        ResultsModel results;
        ResultsGrid grid(results);
        // The first 50 hits make the 51st land at grid row 50, after rows that already exist.
        for (int rank = 1; rank <= 50; ++rank)
            appendHit(results, rank, "Finder");
        // The spies are created after the first 50 hits, so only the 51st append is counted.
        QSignalSpy inserted(grid.model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(grid.model(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(grid.model(), &QAbstractItemModel::modelReset);
        QSignalSpy layout(grid.model(), &QAbstractItemModel::layoutChanged);
        appendHit(results, 51, "Finder");
        QCOMPARE(inserted.size(), 1);
        // Arguments 1 and 2 of rowsInserted are the first and last rows, here the single row 50.
        QCOMPARE(inserted[0][1].toInt(), 50);
        QCOMPARE(inserted[0][2].toInt(), 50);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].toModelIndex().row(), 50);
        QCOMPARE(changed[0][1].toModelIndex().row(), 50);
        // No reset or layout change is allowed, because either would make the view rebuild every
        // row.
        QCOMPARE(reset.size() + layout.size(), 0);
    }

    void rowsAppendedOutOfSightCanBeScrolledTo() {
        ResultsModel results;
        ResultsGrid grid(results);
        grid.resize(520, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        for (int rank = 1; rank <= 200; ++rank) {
            appendHit(results, rank, "Finder");
            // Events are processed every 10 appends, so the view updates while rows keep arriving.
            if (rank % 10 == 0)
                QApplication::processEvents();
        }
        QApplication::processEvents();
        // 200 rows in a 200 px grid leave most rows out of sight, so the scroll range must be
        // large.
        QVERIFY(grid.verticalScrollBar()->maximum() > 150);
        grid.scrollToBottom();
        QApplication::processEvents();
        // rowAt two pixels above the viewport's bottom finds the last row drawn.
        const int lastShown = grid.rowAt(grid.viewport()->height() - 2);
        QCOMPARE(grid.model()->index(lastShown, 1).data().toString(), QStringLiteral("200"));
        // Rows appended while the last row is in sight are drawn as well.
        appendHit(results, 201, "Finder");
        QApplication::processEvents();
        grid.scrollToBottom();
        QApplication::processEvents();
        QCOMPARE(
            grid.model()->index(grid.rowAt(grid.viewport()->height() - 2), 1).data().toString(),
            QStringLiteral("201"));
        tidemark::test::saveScreenshot(&grid, QStringLiteral("results-grid-after-appends"));
    }

    void headerClicksSortUnderTheRules() {
        ResultsModel results;
        ResultsGrid grid(results);
        grid.resize(520, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        appendHit(results, 3, "Finder");
        clickHeader(grid, 1); // one result row: no sort
        QVERIFY(grid.sorter().keys().empty());

        appendHit(results, 1, "B-Search");
        appendHit(results, 2, "Finder");
        clickHeader(grid, 3); // the URL column never sorts
        QVERIFY(grid.sorter().keys().empty());
        // A press on a column border resizes instead.
        QHeaderView* header = grid.horizontalHeader();
        // sectionViewportPosition(2) is the border between columns 1 and 2. A press 1 px right of
        // it starts a resize, not a sort.
        const int border = header->sectionViewportPosition(2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(border + 1, 5));
        QVERIFY(grid.sorter().keys().empty());
        // Nothing has sorted yet, so the ranks stay in append order.
        QCOMPARE(ranks(results), (std::vector<std::string>{"3", "1", "2"}));

        // The second row is selected and stays on its row when rows move.
        grid.selectRow(1);
        // Grid row 1 holds rank 1. After the ascending sort that hit moves to result row 1, so
        // selectedResultRows reports (1, 1).
        clickHeader(grid, 1);
        QCOMPARE(ranks(results), (std::vector<std::string>{"1", "2", "3"}));
        QCOMPARE(grid.selectedResultRows(), std::make_pair(1, 1));
        // A second click on the same column reverses the order.
        clickHeader(grid, 1);
        QCOMPARE(ranks(results), (std::vector<std::string>{"3", "2", "1"}));
        // A plain click on another column replaces the keys with column 5 alone, and the Shift
        // click then adds rank as a second key. B-Search (rank 1) comes first, and the two Finder
        // hits follow by rank, giving 1, 2, 3.
        clickHeader(grid, 5);
        clickHeader(grid, 1, Qt::ShiftModifier);
        QCOMPARE(ranks(results), (std::vector<std::string>{"1", "2", "3"}));
        QCOMPARE(grid.header()->sortKeys(), (std::vector<SortKey>{{5, true}, {1, true}}));
        tidemark::test::saveScreenshot(&grid, QStringLiteral("results-grid-sorted"));

        // The window's own rule can refuse a column.
        grid.setCanSort([](int column) { return column != 0; });
        QVERIFY(!grid.sortByHeaderClick(0, false));
        QVERIFY(grid.sortByHeaderClick(2, false));
    }

    void rightPressReportsTheRowItWasOn() {
        ResultsModel results;
        ResultsGrid grid(results);
        grid.resize(520, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        appendHit(results, 1, "Finder");
        appendHit(results, 2, "Finder");
        QSignalSpy pressed(&grid, &ResultsGrid::rightClickCell);
        QSignalSpy released(&grid, &ResultsGrid::mouseUp);
        // Grid row 1 is result row 2, and the signal reports (2, 2) for this cell in results
        // numbering.
        const QRect second = grid.visualRect(grid.model()->index(1, 2));
        QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, second.center());
        // A press below the last row reports -1, and one on the header reports 0, the header row.
        QTest::mouseClick(grid.viewport(), Qt::RightButton, {},
                          QPoint(10, grid.viewport()->height() - 5));
        QHeaderView* header = grid.horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::RightButton, {},
                          QPoint(20, header->height() / 2));
        QCOMPARE(pressed.size(), 3);
        QCOMPARE(pressed[0][0].toInt(), 2);
        QCOMPARE(pressed[0][1].toInt(), 2);
        QCOMPARE(pressed[1][0].toInt(), -1);
        QCOMPARE(pressed[2][0].toInt(), 0);
        // mouseUp fires on every release, including presses outside any result row.
        QCOMPARE(released.size(), 3);
        QCOMPARE(released[0][0].value<Qt::MouseButton>(), Qt::RightButton);
        QVERIFY(
            grid.selectionModel()->selectedRows().isEmpty()); // the right button selects nothing
    }

    void copiesTheSelectedRows() {
        ResultsModel results;
        ResultsGrid grid(results);
        appendHit(results, 1, "Finder");
        appendHit(results, 2, "B-Search");
        appendHit(results, 3, "Finder");
        // Grid rows 1 and 2 are result rows 2 and 3, so the clipboard must match ClipboardText for
        // rows 2 to 3.
        QItemSelection rows(grid.model()->index(1, 0), grid.model()->index(2, 5));
        grid.selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
        grid.copySelection(false);
        QCOMPARE(QApplication::clipboard()->text(),
                 QString::fromStdString(ClipboardText(results, 2, 3, false)));
        QVERIFY(QApplication::clipboard()->text().endsWith(QStringLiteral("\r\n")));
        // Grid row 0 alone, copied with the flag set to true, must match ClipboardText for result
        // row 1 with the same flag.
        grid.selectionModel()->select(grid.model()->index(0, 0),
                                      QItemSelectionModel::ClearAndSelect |
                                          QItemSelectionModel::Rows);
        grid.copySelection(true);
        QCOMPARE(QApplication::clipboard()->text(),
                 QString::fromStdString(ClipboardText(results, 1, 1, true)));
    }

    void deletingAndClearingReachTheView() {
        ResultsModel results;
        ResultsGrid grid(results);
        appendHit(results, 1, "Finder");
        appendHit(results, 2, "Finder");
        // Result row 1 is the first hit, so deleting it leaves rank 2 as the only row.
        results.deleteResultRow(1);
        QCOMPARE(grid.model()->rowCount(), 1);
        QCOMPARE(grid.model()->index(0, 1).data().toString(), QStringLiteral("2"));
        // Deleting the last result row leaves one blank row, not an empty grid.
        results.deleteResultRow(1);
        QCOMPARE(grid.model()->rowCount(), 1);
        QCOMPARE(grid.model()->index(0, 1).data().toString(), QString());
        appendHit(results, 5, "Finder");
        appendHit(results, 6, "Finder");
        // clear also falls back to a single blank row.
        results.clear();
        QCOMPARE(grid.model()->rowCount(), 1);
        QCOMPARE(grid.model()->index(0, 0).data().toString(), QString());
    }
};

QTEST_MAIN(TestResultsGrid)
#include "tst_ResultsGrid.moc"
