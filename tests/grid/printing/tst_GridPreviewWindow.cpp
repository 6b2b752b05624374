/*
 * Tests the grid's print preview window and the two print paths of GridPrinting, with the printer
 * dialog and the default printer swapped out through test hooks so that every print lands in a PDF
 * file. Each test builds a grid of one repeated result row and passes it, with fixed column
 * widths, to the window or to printOnDefaultPrinter. It then checks the buttons and page
 * navigation, or reads the PDF's page size and page count back through the pdfinfo tool. The hooks
 * of GridPrinting and MessageBox outlive a single test, so cleanup resets them after each one.
 */
#include "dialogs/MessageBox.h"
#include "engine/results/ResultRow.h"
#include "engine/results/ResultsModel.h"
#include "grid/printing/GridPreviewWindow.h"
#include "grid/printing/GridPrinter.h"
#include "grid/printing/GridPrinting.h"
#include "tests/support/GuiTestSupport.h"

#include <QFile>
#include <QPageSize>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace tidemark;

namespace {

// Six design widths, the same for every window and print call in these tests.
const std::vector<int> kDesignWidths{43, 44, 44, 39, 80, 244};

ResultsModel resultsOf(int rows) {
    ResultsModel results;
    // Cells are written at row index rank, so the first result sits at row 1, in the row a fresh
    // model already holds; only ranks from 2 on need addRow.
    for (int rank = 1; rank <= rows; ++rank) {
        if (rank > 1)
            results.addRow();
        const ResultsModel::Row cells =
            MakeResultRow(ResultRowValues{rank, 1, "abc.test", "term", "http://find.test/",
                                          "Finder", "http://find.test/"},
                          "12/1/2026");
        for (int column = 0; column < ResultsModel::columnCount; ++column)
            results.setCell(column, rank, cells[static_cast<std::size_t>(column)]);
    }
    return results;
}

// Waits up to 20 seconds. If pdfinfo is missing or hangs, the text is empty or partial, and the
// checks that match it fail with that text shown.
QString pdfInfo(const QString& pdf) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(20000);
    return QString::fromUtf8(info.readAllStandardOutput());
}

} // namespace

class TestGridPreviewWindow final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function, so a hook set by one test, such as a default
    // printer that returns nullptr, cannot reach the next.
    void cleanup() {
        GridPrinting::resetTestHooks();
        MessageBox::resetTestHooks();
    }

    void pagesThroughThePreviewOverTheWholeScreen() {
        const ResultsModel results = resultsOf(120);
        GridPreviewWindow window(results, kDesignWidths, PrintSettings{});
        QCOMPARE(window.windowTitle(), QStringLiteral("Preview"));
        // The frame's top-left corner plus the client size must equal the primary screen's
        // geometry, so the window covers the whole screen.
        QCOMPARE(QRect(window.frameGeometry().topLeft(), window.size()),
                 QGuiApplication::primaryScreen()->geometry());
        QCOMPARE(window.previousButton()->text(), QStringLiteral("Previous"));
        QCOMPARE(window.nextButton()->text(), QStringLiteral("Next"));
        QCOMPARE(window.printButton()->text(), QStringLiteral("Print"));
        QCOMPARE(window.closeButton()->text(), QStringLiteral("Close"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // QTRY_COMPARE polls because the preview lays out its pages only after the window is
        // shown; 120 rows fill three pages.
        QTRY_COMPARE(window.preview()->pageCount(), 3);
        QCOMPARE(window.preview()->currentPage(), 1);
        // Previous is disabled on the first page and Next on the last, so both ends are checked.
        QVERIFY(!window.previousButton()->isEnabled());
        QVERIFY(window.nextButton()->isEnabled());
        window.nextButton()->click();
        QCOMPARE(window.preview()->currentPage(), 2);
        QVERIFY(window.previousButton()->isEnabled());
        window.nextButton()->click();
        QCOMPARE(window.preview()->currentPage(), 3);
        QVERIFY(!window.nextButton()->isEnabled());
        tidemark::test::saveScreenshot(&window, QStringLiteral("grid-preview"));
        window.previousButton()->click();
        QCOMPARE(window.preview()->currentPage(), 2);
        window.closeButton()->click();
        QVERIFY(!window.isVisible());
    }

    void printGoesThroughThePrinterDialog() {
        const ResultsModel results = resultsOf(5);
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("preview.pdf"));
        GridPreviewWindow window(results, kDesignWidths, PrintSettings{});

        // Cancelled: nothing is printed.
        int asked = 0;
        // The answer hook stands in for the printer dialog. Returning false counts as a cancel, so
        // no PDF may exist afterwards.
        GridPrinting::setNextPrinterAnswer([&](QPrinter& printer) {
            ++asked;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return false;
        });
        window.printButton()->click();
        QCOMPARE(asked, 1);
        QVERIFY(!QFile::exists(pdf));

        // Confirmed in landscape: printed that way, for this print only.
        QPageLayout::Orientation offered = QPageLayout::Landscape;
        GridPrinting::setNextPrinterAnswer([&](QPrinter& printer) {
            offered = printer.pageLayout().orientation();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPageSize(QPageSize(QPageSize::A4));
            printer.setPageOrientation(QPageLayout::Landscape);
            return true;
        });
        window.printButton()->click();
        QCOMPARE(offered, QPageLayout::Portrait);
        const QString info = pdfInfo(pdf);
        // A4 in landscape is about 842 by 595 points, so the width may read 841 or 842 with
        // decimals and the height 595; five rows fit on one page.
        QVERIFY2(
            info.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12][.0-9]* x 595"))),
            qPrintable(info));
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    }

    void printWithoutAPrinterSaysSo() {
        GridPrinting::setDefaultPrinterForTests([] { return nullptr; });
        // The queued Ok answers the message box, so the call does not wait for a person.
        MessageBox::setNextAnswer(QMessageBox::Ok);
        const ResultsModel results = resultsOf(2);
        QVERIFY(
            !GridPrinting::printOnDefaultPrinter(nullptr, results, kDesignWidths, PrintSettings{}));
        const auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text,
                 QStringLiteral("No printer is set up. Add a printer in the system's "
                                "printer settings, then print again."));
    }

    void printGoesToTheDefaultPrinterWithoutADialog() {
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("default.pdf"));
        GridPrinting::setDefaultPrinterForTests([&] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            // The hook's printer comes back in landscape, but the default settings' portrait is
            // applied to it. The width of 595 (A4) or 612 (Letter) proves this, whichever default
            // page size the printer has.
            printer->setPageOrientation(QPageLayout::Landscape); // the settings' portrait wins
            return printer;
        });
        const ResultsModel results = resultsOf(2);
        QVERIFY(
            GridPrinting::printOnDefaultPrinter(nullptr, results, kDesignWidths, PrintSettings{}));
        QVERIFY(MessageBox::takeShown().isEmpty());
        const QString info = pdfInfo(pdf);
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+(595|612)"))),
                 qPrintable(info));
    }
};

QTEST_MAIN(TestGridPreviewWindow)
#include "tst_GridPreviewWindow.moc"
