#include "exportwizard/PdfWriter.h"

#include "export/ExportCells.h"
#include "export/ExportProgress.h"
#include "exportwizard/PageGlyphs.h"
#include "platform/Exceptions.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/CreateFailure.h"

#include <cerrno>
#include <vector>

#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace tidemark {

namespace {

constexpr int kResolution = 300;
constexpr int kPadding = 8; // inside each cell, in device pixels
constexpr int kWrapFlags = Qt::TextWordWrap | Qt::TextWrapAnywhere;

[[noreturn]] void failWrite(const std::filesystem::path& file, const QString& reason) {
    throw EFileError("Cannot write file '" + file.string() + "': " + reason.toStdString());
}

QString cellString(const exporting::ExportValue& value, const exporting::DataFormats& formats) {
    const std::string text = exporting::utf8CellText(value, formats);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString titleString(const exporting::ExportColumn& column) {
    return QString::fromStdString(exporting::validUtf8(column.title));
}

// The cells' font. Text is drawn as its characters' own glyphs where the script allows, so that
// no "fi" or "ff" ligature turns a URL copied out of the document into other characters.
QFont cellFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(8);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

struct Layout {
    std::vector<int> left;  // per column, within the page's paint area
    std::vector<int> width; // per column
    int pageWidth = 0;
    int lineHeight = 0;
    int titleHeight = 0;
    int footerHeight = 0;
    int bodyHeight = 0; // room for rows on one page
};

// Dates and numbers get the room their widest value or title needs; the text columns share the
// rest in proportion to their widths in characters (all columns do so when too little is left).
Layout layoutFor(const exporting::ExportTable& table, const exporting::DataFormats& formats,
                 const QRect& page, const QFontMetrics& metrics, const QFontMetrics& boldMetrics,
                 PageGlyphs& glyphs) {
    const std::size_t columns = table.columns.size();
    std::vector<int> natural(columns, 0);
    int fixed = 0;
    int textCharacters = 0;
    int allCharacters = 0;
    for (std::size_t c = 0; c < columns; ++c) {
        const exporting::ExportColumn& column = table.columns[c];
        allCharacters += std::max(column.width, 1);
        if (column.kind == exporting::ColumnKind::Text) {
            textCharacters += std::max(column.width, 1);
            continue;
        }
        int widest = boldMetrics.horizontalAdvance(titleString(column));
        for (const auto& row : table.rows)
            if (c < row.size())
                widest = std::max(widest, glyphs.horizontalAdvance(cellString(row[c], formats)));
        natural[c] = widest + 2 * kPadding + 2;
        fixed += natural[c];
    }
    const bool shareRest = textCharacters > 0 && fixed < page.width() * 3 / 4;
    Layout layout;
    int x = 0;
    for (std::size_t c = 0; c < columns; ++c) {
        const int characters = std::max(table.columns[c].width, 1);
        int width = page.width() * characters / std::max(allCharacters, 1);
        if (shareRest)
            width = table.columns[c].kind == exporting::ColumnKind::Text
                        ? (page.width() - fixed) * characters / textCharacters
                        : natural[c];
        layout.left.push_back(x);
        layout.width.push_back(width);
        x += width;
    }
    layout.pageWidth = page.width();
    layout.lineHeight = metrics.height() + 2 * kPadding;
    layout.titleHeight = boldMetrics.height() + 2 * kPadding;
    layout.footerHeight = metrics.height() * 2;
    layout.bodyHeight = page.height() - layout.footerHeight;
    return layout;
}

// Where the rows go: each row's height (the tallest of its cells, long values wrapped within their
// column) and the rows that start a page. No cell text is kept.
struct Pagination {
    std::vector<int> heights;
    std::vector<std::size_t> pageStarts{0};
};

Pagination paginate(const exporting::ExportTable& table, const exporting::DataFormats& formats,
                    const Layout& layout, const QFontMetrics& metrics, PageGlyphs& glyphs,
                    int titleBlock) {
    Pagination pagination;
    pagination.heights.reserve(table.rows.size());
    int y = titleBlock;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        int height = layout.lineHeight;
        const exporting::ExportRow& row = table.rows[r];
        for (std::size_t c = 0; c < row.size() && c < layout.width.size(); ++c) {
            const QString text = cellString(row[c], formats);
            const int room = layout.width[c] - 2 * kPadding;
            if (glyphs.horizontalAdvance(text) > room)
                height = std::max(
                    height,
                    metrics.boundingRect(QRect(0, 0, room, 1 << 20), kWrapFlags, text).height() +
                        2 * kPadding);
        }
        height = std::min(height, layout.bodyHeight - titleBlock);
        pagination.heights.push_back(height);
        if (y + height > layout.bodyHeight && y > titleBlock) {
            pagination.pageStarts.push_back(r);
            y = titleBlock;
        }
        y += height;
    }
    return pagination;
}

// Draws one page: the titles, the rows, the grid around every cell and the page number.
class PageDrawer {
public:
    PageDrawer(QPainter& painter, const exporting::ExportTable& table,
               const exporting::DataFormats& formats, const Layout& layout, const QFont& font,
               const QFont& bold, PageGlyphs& glyphs)
        : painter_(painter), table_(table), formats_(formats), layout_(layout), font_(font),
          bold_(bold), metrics_(font, painter.device()), glyphs_(glyphs),
          titleGlyphs_(bold, painter.device()) {}

    void draw(const Pagination& pagination, std::size_t page, bool titles);

private:
    void drawTitles(int top);
    void drawFooter(const QString& footer);
    void drawCell(std::size_t r, std::size_t c, int top, int height);
    // Lines between and around the cells from `top` down to `bottom`; `rowTops` are the tops of
    // the rows below the first.
    void drawGrid(int top, int bottom, const std::vector<int>& rowTops);

    QPainter& painter_;
    const exporting::ExportTable& table_;
    const exporting::DataFormats& formats_;
    const Layout& layout_;
    const QFont& font_;
    const QFont& bold_;
    QFontMetrics metrics_;
    PageGlyphs& glyphs_;
    PageGlyphs titleGlyphs_;
};

void PageDrawer::draw(const Pagination& pagination, std::size_t page, bool titles) {
    const std::size_t pages = pagination.pageStarts.size();
    const std::size_t begin = pagination.pageStarts[page];
    const std::size_t end = page + 1 < pages ? pagination.pageStarts[page + 1] : table_.rows.size();
    int top = 0;
    if (titles) {
        drawTitles(top);
        top += layout_.titleHeight;
    }
    std::vector<int> rowTops;
    for (std::size_t r = begin; r < end; ++r) {
        rowTops.push_back(top);
        top += pagination.heights[r];
    }
    // Column by column: the cells of one column are alike, so the page's text, written glyph by
    // glyph, compresses far better than row by row.
    for (std::size_t c = 0; c < layout_.width.size(); ++c)
        for (std::size_t r = begin; r < end; ++r)
            if (c < table_.rows[r].size())
                drawCell(r, c, rowTops[r - begin], pagination.heights[r]);
    drawFooter(QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages));
    glyphs_.draw(painter_);
    for (std::size_t r = begin; r < end; ++r)
        exporting::reportRowWritten(r + 1, table_.rows.size());
    if (!titles && !rowTops.empty())
        rowTops.erase(rowTops.begin());
    drawGrid(0, top, rowTops);
}

void PageDrawer::drawFooter(const QString& footer) {
    if (!glyphs_.takes(footer)) {
        painter_.drawText(QRect(0, layout_.bodyHeight, layout_.pageWidth, layout_.footerHeight),
                          Qt::AlignHCenter | Qt::AlignBottom, footer);
        return;
    }
    glyphs_.add(footer, (layout_.pageWidth - glyphs_.exactAdvance(footer)) / 2,
                layout_.bodyHeight + layout_.footerHeight - glyphs_.descent());
}

void PageDrawer::drawTitles(int top) {
    painter_.setFont(bold_);
    for (std::size_t c = 0; c < table_.columns.size(); ++c) {
        const QString title = titleString(table_.columns[c]);
        const int room = layout_.width[c] - 2 * kPadding;
        if (titleGlyphs_.takes(title)) {
            titleGlyphs_.add(
                title, layout_.left[c] + kPadding + (room - titleGlyphs_.exactAdvance(title)) / 2,
                top + kPadding + titleGlyphs_.ascent());
            continue;
        }
        painter_.drawText(QRect(layout_.left[c] + kPadding, top + kPadding, room,
                                layout_.titleHeight - 2 * kPadding),
                          Qt::AlignHCenter | Qt::AlignTop, title);
    }
    titleGlyphs_.draw(painter_);
    painter_.setFont(font_);
}

void PageDrawer::drawCell(std::size_t r, std::size_t c, int top, int height) {
    const QString text = cellString(table_.rows[r][c], formats_);
    const bool right = table_.columns[c].rightAligned;
    const int x = layout_.left[c] + kPadding;
    const int room = layout_.width[c] - 2 * kPadding;
    const int baseline = top + kPadding + metrics_.ascent();
    const bool gathered = glyphs_.takes(text);
    // A left-aligned text in a row of one line (which holds no wrapped cell) is placed without
    // being measured.
    if (height == layout_.lineHeight && !right && !gathered) {
        painter_.drawText(QPoint(x, baseline), text);
        return;
    }
    const int advance = glyphs_.horizontalAdvance(text);
    // A text that fits is drawn at its place without laying it out.
    if (advance <= room) {
        const int at = x + (right ? room - advance : 0);
        if (gathered)
            glyphs_.add(text, at, baseline);
        else
            painter_.drawText(QPoint(at, baseline), text);
        return;
    }
    painter_.drawText(QRect(x, top + kPadding, room, height - 2 * kPadding),
                      (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop | kWrapFlags, text);
}

void PageDrawer::drawGrid(int top, int bottom, const std::vector<int>& rowTops) {
    if (layout_.left.empty() || bottom <= top)
        return;
    const int right = layout_.left.back() + layout_.width.back();
    painter_.drawLine(0, top, right, top);
    for (const int y : rowTops)
        painter_.drawLine(0, y, right, y);
    painter_.drawLine(0, bottom, right, bottom);
    for (const int x : layout_.left)
        painter_.drawLine(x, top, x, bottom);
    painter_.drawLine(right, top, right, bottom);
}

void writeDocument(QPdfWriter& pdf, const exporting::ExportTable& table,
                   const exporting::ExportOptions& options, const std::filesystem::path& file) {
    QPainter painter;
    if (!painter.begin(&pdf))
        failWrite(file, QStringLiteral("the PDF writer could not start"));
    const QFont font = cellFont();
    QFont bold = font;
    bold.setBold(true);
    painter.setFont(font);
    // A hairline of one device pixel drawn as a line, not as the outline of a stroked box.
    QPen pen(Qt::black, 1);
    pen.setCosmetic(true);
    painter.setPen(pen);
    const QFontMetrics metrics(font, &pdf);
    const QFontMetrics boldMetrics(bold, &pdf);
    PageGlyphs glyphs(font, &pdf);
    const QRect page = pdf.pageLayout().paintRectPixels(kResolution);
    const Layout layout =
        layoutFor(table, options.Formats, QRect(0, 0, page.width(), page.height()), metrics,
                  boldMetrics, glyphs);
    const Pagination pagination = paginate(table, options.Formats, layout, metrics, glyphs,
                                           options.AddTitle ? layout.titleHeight : 0);
    PageDrawer drawer(painter, table, options.Formats, layout, font, bold, glyphs);
    for (std::size_t p = 0; p < pagination.pageStarts.size(); ++p) {
        if (p > 0 && !pdf.newPage())
            failWrite(file, QStringLiteral("no room for another page"));
        drawer.draw(pagination, p, options.AddTitle);
    }
    if (!painter.end())
        failWrite(file, QStringLiteral("the PDF writer could not finish"));
}

} // namespace

void PdfWriter::write(const exporting::ExportTable& table, const exporting::ExportOptions& options,
                      const std::filesystem::path& file) const {
    // As every other export: the link's target is replaced, a read-only file refused.
    const std::filesystem::path target = checkedWriteTarget(file);
    QSaveFile output(QString::fromStdString(target.string()));
    errno = 0;
    if (!output.open(QIODevice::WriteOnly)) {
        // Qt's own text says only "No such file or directory" for a folder that holds no files.
        const int error = errno;
        failWrite(file, error != 0 ? QString::fromStdString(createFailureReason(target, error))
                                   : output.errorString());
    }
    {
        QPdfWriter pdf(&output);
        pdf.setResolution(kResolution);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        const QString generator =
            QString::fromStdString(exporting::validUtf8(options.KeyGenerator));
        pdf.setCreator(generator);
        pdf.setTitle(generator);
        writeDocument(pdf, table, options, file);
    }
    if (!output.commit())
        failWrite(file, output.errorString());
}

} // namespace tidemark
