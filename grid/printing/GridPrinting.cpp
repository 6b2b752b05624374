/*
 * Runs the grid's two print paths: a direct print on the system's default printer, and the printer
 * dialog that other print commands show. Both first consult one process-wide set of test hooks, so
 * a factory can stand in for the default printer and queued answers can stand in for dialogs; with
 * no hooks set, the real printer and the real dialog are used.
 */
#include "grid/printing/GridPrinting.h"

#include "dialogs/MessageBox.h"
#include "grid/printing/GridPrinter.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QQueue>

namespace tidemark {

namespace {

struct TestHooks {
    GridPrinting::PrinterFactory defaultPrinter;
    QQueue<GridPrinting::PrinterAnswer> answers;
};

// A function-local static, so the hooks come into being on first use and every function here
// shares this one instance.
TestHooks& testHooks() {
    static TestHooks hooks;
    return hooks;
}

std::unique_ptr<QPrinter> defaultPrinter() {
    // A set factory wins even when it returns nullptr, which then reads as no printer being set
    // up.
    if (testHooks().defaultPrinter)
        return testHooks().defaultPrinter();
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

void tellPrintFailed(QWidget* parent, const QString& text) {
    MessageBox::show(parent, QMessageBox::Warning, QStringLiteral("Print"), text);
}

} // namespace

bool GridPrinting::printOnDefaultPrinter(QWidget* parent, const ResultsModel& results,
                                         const std::vector<int>& columnWidths,
                                         const PrintSettings& settings) {
    const std::unique_ptr<QPrinter> printer = defaultPrinter();
    if (!printer) {
        tellPrintFailed(parent, QStringLiteral("No printer is set up. Add a printer in the "
                                               "system's printer settings, then print again."));
        return false;
    }
    // The page must be set before printing, since the grid's layout is worked out from the
    // printer's page as it is then.
    GridPrinter::preparePage(*printer, settings);
    if (!GridPrinter(results, columnWidths, settings).print(*printer)) {
        tellPrintFailed(
            parent,
            QStringLiteral("The printer \"%1\" could not be opened.").arg(printer->printerName()));
        return false;
    }
    return true;
}

bool GridPrinting::askPrinter(QPrinter& printer, QWidget* parent) {
    TestHooks& hooks = testHooks();
    // Answers are used first in, first out, one per dialog; a real dialog appears only once the
    // queue is empty.
    if (!hooks.answers.isEmpty())
        return hooks.answers.dequeue()(printer);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void GridPrinting::setDefaultPrinterForTests(PrinterFactory factory) {
    testHooks().defaultPrinter = std::move(factory);
}

void GridPrinting::setNextPrinterAnswer(PrinterAnswer answer) {
    testHooks().answers.enqueue(std::move(answer));
}

void GridPrinting::resetTestHooks() {
    // Assigning a fresh TestHooks drops the factory and any answers still queued.
    testHooks() = {};
}

} // namespace tidemark
