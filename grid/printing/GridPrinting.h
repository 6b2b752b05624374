#pragma once

#include "grid/PrintSettings.h"

#include <functional>
#include <memory>
#include <vector>

class QPrinter;
class QWidget;

namespace tidemark {

class ResultsModel;

// The grid's print commands and the printer choices behind them, with test hooks so that no
// printer dialog waits for a user and tests print to a file.
class GridPrinting final {
public:
    // Prints the grid on the default printer without a dialog. Without a printer set up, or when
    // the printer cannot be opened, says so in a message box and prints nothing. Returns whether
    // it printed.
    static bool printOnDefaultPrinter(QWidget* parent, const ResultsModel& results,
                                      const std::vector<int>& columnWidths,
                                      const PrintSettings& settings);

    // The printer set-up dialog on `printer`; false when cancelled.
    static bool askPrinter(QPrinter& printer, QWidget* parent);

    // Tests: what stands for the default printer (nullptr: none is set up).
    using PrinterFactory = std::function<std::unique_ptr<QPrinter>()>;
    static void setDefaultPrinterForTests(PrinterFactory factory);
    // Tests: the next printer dialog is answered by `answer`, which may change the printer and
    // returns whether the dialog was confirmed.
    using PrinterAnswer = std::function<bool(QPrinter&)>;
    static void setNextPrinterAnswer(PrinterAnswer answer);
    static void resetTestHooks();
};

} // namespace tidemark
