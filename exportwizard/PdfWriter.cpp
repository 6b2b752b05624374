#include "exportwizard/PdfWriter.h"

#include "export/ExportCells.h"
#include "export/ExportProgress.h"
#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"

#include <numeric>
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

[[noreturn]] void failWrite(const std::filesystem::path& file, const QString& reason) {
    throw EFileError("Cannot write file '" + file.string() + "': " + reason.toStdString());
}

struct Layout {
    std::vector<int> left;  // per column, within the page's paint area
    std::vector<int> width; // per column
    int lineHeight = 0;
    int titleHeight = 0;
    int footerHeight = 0;
    int bodyHeight = 0; // room for rows on one page
};

// Dates and numbers get the room their widest value or title needs; the text columns share the
// rest in proportion to their widths in characters (all columns do so when too little is left).
Layout layoutFor(const exporting::ExportTable& table,
                 const std::vector<std::vector<QString>>& texts, const QRect& page,
                 const QFontMetrics& metrics, const QFontMetrics& boldMetrics) {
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
        int widest = boldMetrics.horizontalAdvance(
            QString::fromStdString(exporting::validUtf8(column.title)));
        for (const auto& row : texts)
            if (c < row.size())
                widest = std::max(widest, metrics.horizontalAdvance(row[c]));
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
    layout.lineHeight = metrics.height() + 2 * kPadding;
    layout.titleHeight = boldMetrics.height() + 2 * kPadding;
    layout.footerHeight = metrics.height() * 2;
    layout.bodyHeight = page.height() - layout.footerHeight;
    return layout;
}

QString cellString(const exporting::ExportValue& value, const exporting::DataFormats& formats) {
    const std::string text = exporting::utf8CellText(value, formats);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr int kWrapFlags = Qt::TextWordWrap | Qt::TextWrapAnywhere;

} // namespace

void PdfWriter::write(const exporting::ExportTable& table, const exporting::ExportOptions& options,
                      const std::filesystem::path& file) const {
    // As every other export: the link's target is replaced, a read-only file refused.
    const std::filesystem::path target = checkedWriteTarget(file);
    QSaveFile output(QString::fromStdString(target.string()));
    if (!output.open(QIODevice::WriteOnly))
        failWrite(file, output.errorString());
    {
        QPdfWriter pdf(&output);
        pdf.setResolution(kResolution);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        const QString generator =
            QString::fromStdString(exporting::validUtf8(options.KeyGenerator));
        pdf.setCreator(generator);
        pdf.setTitle(generator);
        QPainter painter;
        if (!painter.begin(&pdf))
            failWrite(file, QStringLiteral("the PDF writer could not start"));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(8);
        painter.setFont(font);
        QFont bold = font;
        bold.setBold(true);
        const QFontMetrics metrics(font, &pdf);
        const QFontMetrics boldMetrics(bold, &pdf);
        const QRect page = pdf.pageLayout().paintRectPixels(kResolution);
        const QRect area(0, 0, page.width(), page.height());
        const int columns = static_cast<int>(table.columns.size());
        std::vector<std::vector<QString>> texts(table.rows.size());
        for (std::size_t r = 0; r < table.rows.size(); ++r)
            for (std::size_t c = 0; c < table.columns.size() && c < table.rows[r].size(); ++c)
                texts[r].push_back(cellString(table.rows[r][c], options.Formats));
        const Layout layout = layoutFor(table, texts, area, metrics, boldMetrics);

        // First pass: each row's height, and the rows that start a page.
        std::vector<int> heights(table.rows.size());
        std::vector<std::vector<int>> advances(table.rows.size());
        std::vector<std::size_t> pageStarts{0};
        const int titleBlock = options.AddTitle ? layout.titleHeight : 0;
        int y = titleBlock;
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            int height = layout.lineHeight;
            for (std::size_t c = 0; c < texts[r].size(); ++c) {
                const QString& text = texts[r][c];
                const int room = layout.width[c] - 2 * kPadding;
                const int advance = metrics.horizontalAdvance(text);
                advances[r].push_back(advance);
                if (advance > room)
                    height = std::max(
                        height, metrics.boundingRect(QRect(0, 0, room, 1 << 20), kWrapFlags, text)
                                        .height() +
                                    2 * kPadding);
            }
            height = std::min(height, layout.bodyHeight - titleBlock);
            heights[r] = height;
            if (y + height > layout.bodyHeight && y > titleBlock) {
                pageStarts.push_back(r);
                y = titleBlock;
            }
            y += height;
        }
        const int pages = static_cast<int>(pageStarts.size());

        // Second pass: draw page by page.
        const auto drawGrid = [&](int top, int height) {
            for (int c = 0; c < columns; ++c)
                painter.drawRect(layout.left[static_cast<std::size_t>(c)], top,
                                 layout.width[static_cast<std::size_t>(c)], height);
        };
        std::size_t written = 0;
        for (int p = 0; p < pages; ++p) {
            if (p > 0 && !pdf.newPage())
                failWrite(file, QStringLiteral("no room for another page"));
            int top = 0;
            if (options.AddTitle) {
                painter.setFont(bold);
                drawGrid(top, layout.titleHeight);
                for (int c = 0; c < columns; ++c) {
                    const auto i = static_cast<std::size_t>(c);
                    painter.drawText(
                        QRect(layout.left[i] + kPadding, top + kPadding,
                              layout.width[i] - 2 * kPadding, layout.titleHeight - 2 * kPadding),
                        Qt::AlignHCenter | Qt::AlignTop,
                        QString::fromStdString(exporting::validUtf8(table.columns[i].title)));
                }
                painter.setFont(font);
                top += layout.titleHeight;
            }
            const std::size_t end =
                p + 1 < pages ? pageStarts[static_cast<std::size_t>(p) + 1] : table.rows.size();
            for (std::size_t r = pageStarts[static_cast<std::size_t>(p)]; r < end; ++r) {
                drawGrid(top, heights[r]);
                for (std::size_t c = 0; c < texts[r].size(); ++c) {
                    const bool right = table.columns[c].rightAligned;
                    const int room = layout.width[c] - 2 * kPadding;
                    // A text that fits is drawn at its place without laying it out again.
                    if (advances[r][c] <= room) {
                        const int x =
                            layout.left[c] + kPadding + (right ? room - advances[r][c] : 0);
                        painter.drawText(QPoint(x, top + kPadding + metrics.ascent()), texts[r][c]);
                        continue;
                    }
                    painter.drawText(
                        QRect(layout.left[c] + kPadding, top + kPadding,
                              layout.width[c] - 2 * kPadding, heights[r] - 2 * kPadding),
                        (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop | kWrapFlags,
                        texts[r][c]);
                }
                top += heights[r];
                exporting::reportRowWritten(++written, table.rows.size());
            }
            painter.drawText(QRect(0, layout.bodyHeight, area.width(), layout.footerHeight),
                             Qt::AlignHCenter | Qt::AlignBottom,
                             QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages));
        }
        if (!painter.end())
            failWrite(file, QStringLiteral("the PDF writer could not finish"));
    }
    if (!output.commit())
        failWrite(file, output.errorString());
}

} // namespace tidemark
