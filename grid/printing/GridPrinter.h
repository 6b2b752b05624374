#pragma once

#include "grid/PrintSettings.h"

#include <vector>

#include <QRectF>

class QPainter;
class QPaintDevice;
class QPrinter;

namespace tidemark {

class ResultsModel;

// Prints the results grid, header and every result row, with the print settings: title, date,
// time and page numbers in their places, the table centred and fitted to the page width with the
// header row on every page, borders around every cell, HTML drawn as in the grid, no bands.
class GridPrinter final {
public:
    // `columnWidths` are the grid's column widths in screen pixels (96 per inch).
    GridPrinter(const ResultsModel& results, std::vector<int> columnWidths, PrintSettings settings);

    // Puts the settings' margins, orientation and job name on the printer; a print whose
    // orientation the user chose in the printer dialog keeps that one.
    static void preparePage(QPrinter& printer, const PrintSettings& settings,
                            bool keepOrientation = false);

    // The pages the grid takes on the printer's page as it is set now.
    int pageCount(QPrinter& printer) const;
    // Prints every page (or the printer's page range, when it has one). Returns false when the
    // printer could not be opened.
    bool print(QPrinter& printer) const;

private:
    struct Page {
        int firstRow;
        int lastRow; // inclusive; result rows of the model
        bool header;
    };
    struct Layout {
        qreal dpi = 96;
        QRectF page;         // the paint area, margins already off
        qreal topHeight = 0; // title, date and time lines at the top
        qreal bottomHeight = 0;
        qreal scale = 1;                 // the table shrunk or grown to the page width
        qreal left = 0;                  // the table's left edge, unscaled page units
        std::vector<qreal> columnWidths; // table units (before scale)
        qreal tableWidth = 0;
        qreal headerHeight = 0;
        qreal rowHeight = 0;
        qreal padding = 0;
        std::vector<Page> pages;
    };

    std::vector<qreal> gridWidths(qreal screenPixel) const;
    std::vector<qreal> contentWidths(QPaintDevice& device, qreal padding) const;
    Layout layoutFor(QPaintDevice& device, const QRectF& page) const;
    void paintPage(QPainter& painter, QPaintDevice& device, const Layout& layout,
                   int pageIndex) const;
    void paintTable(QPainter& painter, QPaintDevice& device, const Layout& layout,
                    const Page& page) const;
    void paintCell(QPainter& painter, QPaintDevice& device, const QRectF& cell,
                   const std::string& html, const QFont& font, const Layout& layout) const;
    void paintMarks(QPainter& painter, QPaintDevice& device, const Layout& layout,
                    int pageIndex) const;

    const ResultsModel& results_;
    std::vector<int> columnWidths_;
    PrintSettings settings_;
};

} // namespace tidemark
