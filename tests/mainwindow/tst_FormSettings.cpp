/*
 * Checks the window-placement helpers against real Qt windows. applyPlacement sets a window's
 * size, state and position from a WindowPlacement, and placementOf reads one back;
 * applyColumnWidths and columnWidthsOf do the same for a table view's columns. Each window case
 * builds a fresh window, applies a placement, shows it and waits until it is exposed before
 * measuring, so the checks see the geometry the platform settled on. main creates the program's
 * application object before the cases run.
 */
#include "mainwindow/FormSettings.h"
#include "program/TidemarkApplication.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QWidget>
#include <QtTest>

using namespace tidemark;

class TestFormSettings final : public QObject {
    Q_OBJECT

private slots:
    void designPlacementOpensCentredAtDesignSize() {
        QMainWindow window;
        applyPlacement(&window, FormIni::designPlacement);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(694, 514));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The centres may differ by a pixel or so from rounding, so a Manhattan distance of up to
        // 2 counts as centred.
        QVERIFY((window.geometry().center() - screen.center()).manhattanLength() <= 2);
        const WindowPlacement placement = placementOf(&window);
        QCOMPARE(placement.width(), 694);
        QCOMPARE(placement.height(), 514);
        QVERIFY(!placement.maximized);
    }

    void maximizedWindowKeepsItsRestoredSize() {
        QMainWindow window;
        // With left and top at 0, a right of 300 and a bottom of 200 give the width and height
        // asserted below, and the last field asks for a maximized window.
        applyPlacement(&window, {0, 0, 300, 200, true});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Maximizing can land after show returns, so the check retries until the window reports
        // it.
        QTRY_VERIFY(window.isMaximized());
        const WindowPlacement placement = placementOf(&window);
        QVERIFY(placement.maximized);
        QCOMPARE(placement.width(), 300);
        QCOMPARE(placement.height(), 200);
        // Restoring must bring back the stored 300 by 200, not the maximized geometry.
        window.showNormal();
        QTRY_COMPARE(window.size(), QSize(300, 200));
    }

    // What a FORM.INI can hold, edited or left by another screen: the window opens whole on the
    // screen, centred by the size it really has.
    void aStoredPlacementIsFittedIntoTheScreen_data() {
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("bottom");
        QTest::addColumn<QSize>("opened");
        QTest::newRow("fits") << 500 << 400 << QSize(500, 400);
        // Each row that cannot open as stored, whether too big, too wide or below the content's
        // minimum, opens at 694 by 514 instead of being clipped or stretched.
        QTest::newRow("larger than the screen") << 32767 << 32767 << QSize(694, 514);
        QTest::newRow("wider than the screen") << 5000 << 400 << QSize(694, 514);
        QTest::newRow("below the window's minimum") << 1 << 1 << QSize(694, 514);
    }

    void aStoredPlacementIsFittedIntoTheScreen() {
        QFETCH(int, right);
        QFETCH(int, bottom);
        QFETCH(QSize, opened);
        QMainWindow window;
        auto* content = new QWidget(&window);
        // A 300 by 200 minimum on the central widget is what puts the 1 by 1 row below the
        // window's minimum.
        content->setMinimumSize(300, 200);
        window.setCentralWidget(content);
        applyPlacement(&window, {0, 0, right, bottom, false});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(window.size(), opened);
        // Whatever was stored, the whole frame must lie inside the screen's available area.
        QVERIFY(screen.contains(window.geometry()));
        QVERIFY((window.geometry().center() - screen.center()).manhattanLength() <= 2);
    }

    void columnWidthsGoToAndFromTheGrid() {
        QStandardItemModel table(2, 6);
        QTableView grid;
        grid.setModel(&table);
        // Six widths for the model's six columns, read back in column order.
        applyColumnWidths(&grid, {43, 64, 80, 64, 90, 100});
        QCOMPARE(columnWidthsOf(&grid), (std::vector<int>{43, 64, 80, 64, 90, 100}));
    }
};

int main(int argc, char** argv) {
    TidemarkApplication application(argc, argv);
    TestFormSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_FormSettings.moc"
