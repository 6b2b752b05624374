/*
 * Lays the results out on printed pages and paints them. layoutFor turns the settings and a page
 * rectangle into a Layout: the heights of the title and footer blocks, column widths taken from
 * the grid or measured from the content, a scale to fit the page width, row heights, and the split
 * of rows over pages. print and pageCount both call it with the printer's paintable area. print
 * then paints the chosen range, each page being a scaled table followed by unscaled title, date,
 * time and page-number marks. Results row 0 is the header, painted on the first page and, when
 * repeatHeaderRow is set, on every page.
 */
#include "grid/printing/GridPrinter.h"

#include "dialogs/Look.h"
#include "engine/results/ResultsModel.h"
#include "engine/results/ResultsSort.h"
#include "grid/HtmlCellText.h"

#include <algorithm>
#include <array>
#include <numeric>

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPrinter>
#include <QStringList>

namespace tidemark {

namespace {

bool atTop(PrintPosition position) {
    return position == PrintPosition::TopLeft || position == PrintPosition::TopCenter ||
           position == PrintPosition::TopRight;
}

bool atBottom(PrintPosition position) {
    return position == PrintPosition::BottomLeft || position == PrintPosition::BottomCenter ||
           position == PrintPosition::BottomRight;
}

Qt::Alignment horizontalOf(PrintPosition position) {
    switch (position) {
    case PrintPosition::TopCenter:
    case PrintPosition::BottomCenter:
        return Qt::AlignHCenter;
    case PrintPosition::TopRight:
    case PrintPosition::BottomRight:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

Qt::PenStyle penStyleOf(BorderStyle style) {
    switch (style) {
    case BorderStyle::Dash:
        return Qt::DashLine;
    case BorderStyle::Dot:
        return Qt::DotLine;
    default:
        return Qt::SolidLine;
    }
}

// The font of printed cells: where the script allows, each character is printed as its own
// glyph, so that no "fi" or "ff" ligature turns a URL in a printed or saved page into other
// characters.
QFont printedCellFont(const PrintFont& font) {
    QFont printed = font.font();
    printed.setStyleStrategy(QFont::PreferNoShaping);
    return printed;
}

qreal lineHeight(const QFont& font, QPaintDevice& device) {
    return QFontMetricsF(font, &device).height();
}

// One block of text lines at a page position, in its font.
struct Mark {
    PrintPosition position;
    QStringList lines;
    QFont font;
};

} // namespace

GridPrinter::GridPrinter(const ResultsModel& results, std::vector<int> columnWidths,
                         PrintSettings settings)
    : results_(results), columnWidths_(std::move(columnWidths)), settings_(std::move(settings)) {
    // Missing column widths become 64 and extra ones are dropped, so every later index below
    // columnCount is within range.
    columnWidths_.resize(ResultsModel::columnCount, 64);
}

void GridPrinter::preparePage(QPrinter& printer, const PrintSettings& settings,
                              bool keepOrientation) {
    if (!keepOrientation)
        printer.setPageOrientation(settings.orientation);
    printer.setFullPage(false);
    // Margins are held in tenths of a millimetre: 150 becomes 15 mm.
    printer.setPageMargins(QMarginsF(settings.leftMargin / 10.0, settings.topMargin / 10.0,
                                     settings.rightMargin / 10.0, settings.bottomMargin / 10.0),
                           QPageLayout::Millimeter);
    printer.setDocName(settings.jobName);
}

GridPrinter::Layout GridPrinter::layoutFor(QPaintDevice& device, const QRectF& page) const {
    Layout layout;
    layout.dpi = device.logicalDpiY();
    layout.page = page;
    // tenth is device pixels per tenth of a millimetre, at 254 tenths to the inch. screenPixel is
    // device pixels per 96-dpi screen pixel, so 600 dpi gives 6.25.
    const qreal tenth = layout.dpi / 254.0;
    const qreal screenPixel = layout.dpi / 96.0;

    const QFont titleFont = settings_.titleFont.font();
    const QFont footerFont = settings_.footerFont.font();
    const int titleLines = static_cast<int>(settings_.title.split(QLatin1Char('\n')).size());
    // The tallest mark at that edge sets the block's height, with date and time measured in the
    // title font. Example: a two-line title with 20-unit lines gives 40, times 1.5 is 60, plus
    // titleSpacing tenths. An edge with no mark gets 0.
    const auto blockHeight = [&](bool top) {
        const auto at = top ? atTop : atBottom;
        qreal height = 0;
        if (at(settings_.titlePosition))
            height = std::max(height, titleLines * lineHeight(titleFont, device));
        if (at(settings_.datePosition) || at(settings_.timePosition))
            height = std::max(height, lineHeight(titleFont, device));
        if (at(settings_.pageNumberPosition))
            height = std::max(height, lineHeight(footerFont, device));
        // Half a line keeps the table off the page's own lines.
        return height > 0 ? height * 1.5 + settings_.titleSpacing * tenth : 0.0;
    };
    layout.topHeight = blockHeight(true);
    layout.bottomHeight = blockHeight(false);

    layout.padding = 3 * screenPixel;
    // Auto-size measures every cell's text; otherwise the grid's screen widths are scaled to the
    // device. Column spacing is then added to each width.
    const std::vector<qreal> widths =
        settings_.autoSizeColumns ? contentWidths(device, layout.padding) : gridWidths(screenPixel);
    for (qreal width : widths)
        layout.columnWidths.push_back(width + settings_.columnSpacing * tenth);
    layout.tableWidth =
        std::accumulate(layout.columnWidths.begin(), layout.columnWidths.end(), 0.0);
    const qreal available = page.width();
    const FitToPage fit = settings_.fitToPage;
    // Shrink scales only a table that is too wide, Grow only one that is narrower, and Always does
    // both. For example, a table 1200 wide on a 1000-wide page with Shrink gets scale 0.833. In
    // every other case layout.scale keeps its initial value.
    if (layout.tableWidth > 0 &&
        ((layout.tableWidth > available &&
          (fit == FitToPage::Shrink || fit == FitToPage::Always)) ||
         (layout.tableWidth < available && (fit == FitToPage::Grow || fit == FitToPage::Always))))
        layout.scale = available / layout.tableWidth;
    const qreal shownWidth = layout.tableWidth * layout.scale;
    // Centring uses the scaled width; left is measured in page units, outside the scale.
    layout.left = settings_.centered ? std::max(0.0, (available - shownWidth) / 2) : 0;

    layout.rowHeight = lineHeight(printedCellFont(settings_.cellFont), device) +
                       2 * layout.padding + settings_.rowSpacing * tenth;
    layout.headerHeight = lineHeight(printedCellFont(settings_.headerFont), device) +
                          2 * layout.padding + settings_.rowSpacing * tenth;

    // Every page holds at least one row, however small the paper.
    const qreal tableHeight =
        std::max(0.0, page.height() - layout.topHeight - layout.bottomHeight) / layout.scale;
    // The room is divided by the scale because rows are painted under it, so 2000 units of page at
    // scale 0.5 hold 4000 units of rows.
    const int lastRow = results_.rowCount() - 1;
    int row = 1;
    // Each page takes as many rows as fit under its header, and at least one. Room of 1000 with a
    // row height of 90 gives 11 rows, so rows 1 to 11 and then 12 to 22. Results holding only the
    // header row give no pages.
    while (row <= lastRow) {
        const bool header = layout.pages.empty() || settings_.repeatHeaderRow;
        const qreal room = tableHeight - (header ? layout.headerHeight : 0);
        const int fits = std::max(1, static_cast<int>(room / layout.rowHeight));
        const int last = std::min(lastRow, row + fits - 1);
        layout.pages.push_back(Page{row, last, header});
        row = last + 1;
    }
    return layout;
}

std::vector<qreal> GridPrinter::gridWidths(qreal screenPixel) const {
    std::vector<qreal> widths;
    // Negative grid widths count as 0.
    for (int width : columnWidths_)
        widths.push_back(std::max(width, 0) * screenPixel);
    return widths;
}

// Each column's width is its widest text plus padding on both sides plus one unit; row 0 is
// measured in the header font.
std::vector<qreal> GridPrinter::contentWidths(QPaintDevice& device, qreal padding) const {
    std::vector<qreal> widths(ResultsModel::columnCount, 0.0);
    const QFont cellFont = printedCellFont(settings_.cellFont);
    const QFont headerFont = printedCellFont(settings_.headerFont);
    // Polls repeat URLs, terms and engines: each distinct text is measured once.
    QHash<QString, qreal> measured;
    for (int row = 0; row < results_.rowCount(); ++row) {
        for (int column = 0; column < ResultsModel::columnCount; ++column) {
            const std::string& html = results_.cell(column, row);
            if (html.empty())
                continue;
            // The prefix keeps a header and a cell with the same HTML apart, because they are
            // measured in different fonts.
            const QString key = (row == 0 ? QStringLiteral("H") : QStringLiteral("C")) +
                                QString::fromStdString(html);
            auto found = measured.find(key);
            if (found == measured.end()) {
                HtmlCellText text(html);
                text.measure(row == 0 ? headerFont : cellFont, &device);
                found = measured.insert(key, text.width());
            }
            qreal& width = widths[static_cast<std::size_t>(column)];
            width = std::max(width, found.value() + 2 * padding + 1);
        }
    }
    return widths;
}

// Uses the same origin-0 rectangle of the paintable area as print, so the count matches the
// printed pages.
int GridPrinter::pageCount(QPrinter& printer) const {
    const QRectF page(QPointF(0, 0),
                      printer.pageLayout().paintRectPixels(printer.resolution()).size());
    return static_cast<int>(layoutFor(printer, page).pages.size());
}

bool GridPrinter::print(QPrinter& printer) const {
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF page(QPointF(0, 0),
                      printer.pageLayout().paintRectPixels(printer.resolution()).size());
    const Layout layout = layoutFor(printer, page);
    const int pages = static_cast<int>(layout.pages.size());
    int first = 1;
    int last = pages;
    // A range applies only when the printer asks for one with a from page above 0, and it is
    // clamped to the layout. Pages 3 to 9 of 5 print 3 to 5, and from 4 to 2 prints page 4 alone.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(1, printer.fromPage());
        last = std::min(pages, std::max(first, printer.toPage()));
    }
    for (int index = first; index <= last; ++index) {
        // newPage is called only between pages, so no blank page comes before the first.
        if (index > first)
            printer.newPage();
        paintPage(painter, printer, layout, index - 1);
    }
    // Returns false when the painter cannot begin on the printer, and otherwise returns whether it
    // ended successfully.
    return painter.end();
}

void GridPrinter::paintPage(QPainter& painter, QPaintDevice& device, const Layout& layout,
                            int pageIndex) const {
    painter.save();
    // The table is shifted below the top block and by the centring offset, then scaled. The marks
    // are painted after restore, in unscaled page coordinates.
    painter.translate(layout.page.left() + layout.left, layout.page.top() + layout.topHeight);
    painter.scale(layout.scale, layout.scale);
    paintTable(painter, device, layout, layout.pages[static_cast<std::size_t>(pageIndex)]);
    painter.restore();
    paintMarks(painter, device, layout, pageIndex);
}

void GridPrinter::paintTable(QPainter& painter, QPaintDevice& device, const Layout& layout,
                             const Page& page) const {
    const QFont cellFont = printedCellFont(settings_.cellFont);
    const QFont headerFont = printedCellFont(settings_.headerFont);
    qreal y = 0;
    // Cells advance x by the layout's widths, and each row advances y, so the header row pushes
    // the first data row down.
    const auto paintRow = [&](int row, qreal height, const QFont& font) {
        qreal x = 0;
        for (int column = 0; column < ResultsModel::columnCount; ++column) {
            const qreal width = layout.columnWidths[static_cast<std::size_t>(column)];
            paintCell(painter, device, QRectF(x, y, width, height), results_.cell(column, row),
                      font, layout);
            x += width;
        }
        y += height;
    };
    if (page.header)
        paintRow(0, layout.headerHeight, headerFont);
    for (int row = page.firstRow; row <= page.lastRow; ++row)
        paintRow(row, layout.rowHeight, cellFont);
}

void GridPrinter::paintCell(QPainter& painter, QPaintDevice& device, const QRectF& cell,
                            const std::string& html, const QFont& font,
                            const Layout& layout) const {
    // The border pen is one screen pixel wide at the device's resolution. Double adds an inner
    // rectangle two pen widths inside the first.
    if (settings_.borders != BorderLines::None) {
        const qreal width = layout.dpi / 96.0;
        painter.setPen(QPen(Qt::black, width, penStyleOf(settings_.borderStyle)));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cell);
        if (settings_.borders == BorderLines::Double)
            painter.drawRect(cell.adjusted(2 * width, 2 * width, -2 * width, -2 * width));
    }
    if (html.empty())
        return;
    HtmlCellText text(html);
    text.measure(font, &device);
    painter.setFont(font);
    // Padding is applied on the left, top and right, but not at the bottom.
    const QRectF area = cell.adjusted(layout.padding, layout.padding, -layout.padding, 0);
    text.paint(painter, area, readsAsNumber(html) ? Qt::AlignRight : Qt::AlignLeft, Qt::black,
               QColor::fromRgb(look::kLinkColour));
}

void GridPrinter::paintMarks(QPainter& painter, QPaintDevice& device, const Layout& layout,
                             int pageIndex) const {
    // The page number is given the page's index plus one and the layout's total, so the third page
    // printed from a range of 3 to 5 of 5 still gets 3 and 5.
    const int pages = static_cast<int>(layout.pages.size());
    const QFont titleFont = settings_.titleFont.font();
    const Mark marks[] = {
        {settings_.titlePosition, settings_.title.split(QLatin1Char('\n')), titleFont},
        {settings_.datePosition, {settings_.dateText()}, titleFont},
        {settings_.timePosition, {settings_.timeText()}, titleFont},
        {settings_.pageNumberPosition,
         {settings_.pageNumberText(pageIndex + 1, pages)},
         settings_.footerFont.font()},
    };
    // Marks that share a place are written below one another.
    std::array<qreal, 7> used{};
    painter.save();
    painter.setPen(Qt::black);
    for (const Mark& mark : marks) {
        // A mark whose position is neither at the top nor at the bottom is not printed.
        if (!atTop(mark.position) && !atBottom(mark.position))
            continue;
        painter.setFont(mark.font);
        const qreal line = lineHeight(mark.font, device);
        // At the top each mark starts below the earlier ones at the same place, and at the bottom
        // each sits above them. For example, a two-line title at TopLeft with 20-unit lines takes
        // 0 to 40, and a date at TopLeft then starts at 40.
        qreal& offset = used[static_cast<std::size_t>(mark.position)];
        const qreal blockHeight = line * mark.lines.size();
        qreal top = atTop(mark.position) ? layout.page.top() + offset
                                         : layout.page.bottom() - blockHeight - offset;
        offset += blockHeight;
        for (const QString& text : mark.lines) {
            painter.drawText(QRectF(layout.page.left(), top, layout.page.width(), line),
                             static_cast<int>(horizontalOf(mark.position) | Qt::AlignTop) |
                                 Qt::TextSingleLine,
                             text);
            top += line;
        }
    }
    painter.restore();
}

} // namespace tidemark
