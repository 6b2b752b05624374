#include "mainwindow/FormSettings.h"
#include "program/TidemarkApplication.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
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
        QVERIFY((window.geometry().center() - screen.center()).manhattanLength() <= 2);
        const WindowPlacement placement = placementOf(&window);
        QCOMPARE(placement.width(), 694);
        QCOMPARE(placement.height(), 514);
        QVERIFY(!placement.maximized);
    }

    void maximizedWindowKeepsItsRestoredSize() {
        QMainWindow window;
        applyPlacement(&window, {0, 0, 300, 200, true});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.isMaximized());
        const WindowPlacement placement = placementOf(&window);
        QVERIFY(placement.maximized);
        QCOMPARE(placement.width(), 300);
        QCOMPARE(placement.height(), 200);
        window.showNormal();
        QTRY_COMPARE(window.size(), QSize(300, 200));
    }

    void columnWidthsGoToAndFromTheGrid() {
        QStandardItemModel table(2, 6);
        QTableView grid;
        grid.setModel(&table);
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
