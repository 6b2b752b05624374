/*
 * Draws the results grid's header row and turns clean left clicks into sort requests. paintSection
 * has the style draw each section's background without text or Qt's sort indicator, lays the
 * header HTML over it, narrowed to leave room for the sort mark, and then calls paintSortIndicator
 * for the arrow and, with several keys, the key's order number. setSortKeys replaces the key list
 * and repaints. The press handler records a candidate column in pressedColumn_; the release
 * handler emits sortClicked only when the release lands in that same column, inside the header and
 * clear of a border zone.
 */
#include "grid/ResultsHeaderView.h"

#include "dialogs/Look.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tidemark {

namespace {

// Room for the sort arrow and for the order number beside it.
constexpr int kMarkWidth = 11;
// The number's room is reserved only when there is more than one key, because only then does
// paintSortIndicator draw a number.
constexpr int kNumberWidth = 10;

} // namespace

ResultsHeaderView::ResultsHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    // Sorting is ours: Qt's own click sorting knows neither the border rule nor several keys.
    setSectionsClickable(false);
    setSortIndicatorShown(false);
    setHighlightSections(false);
}

// Repaints the whole viewport: adding or removing a key can change the number and the text room of
// every sorted column, not only the clicked one.
void ResultsHeaderView::setSortKeys(std::vector<SortKey> keys) {
    keys_ = std::move(keys);
    viewport()->update();
}

// Works in viewport coordinates on the section under x, and is false past the last section.
// Example: a section at left 100 and size 43 has right 143, so x from 100 to 103 and from 139 to
// 142 are near a border, and x from 104 to 138 is not.
bool ResultsHeaderView::nearBorder(int x) const {
    const int column = logicalIndexAt(x);
    if (column < 0)
        return false;
    const int left = sectionViewportPosition(column);
    const int right = left + sectionSize(column);
    return x - left < BorderZone || right - x <= BorderZone;
}

// Clearing the text and the sort indicator makes the style draw only the section's frame and
// background; the HTML text and the arrow are painted over it afterwards.
void ResultsHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    option.text.clear();
    option.sortIndicator = QStyleOptionHeader::None;
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);

    // Without a model the section gets an empty HTML text.
    const QString html = model() != nullptr ? model()
                                                  ->headerData(logicalIndex, orientation(),
                                                               HtmlCellDelegate::HtmlRole)
                                                  .toString()
                                            : QString();
    painter->save();
    painter->setFont(font());
    const HtmlCellText& text = texts_.cellText(html, font());
    // A sorted column's text keeps clear of its sort mark.
    const bool sortedBy = std::any_of(
        keys_.begin(), keys_.end(), [&](const SortKey& key) { return key.column == logicalIndex; });
    // With one key a sorted column gives 11 pixels to the arrow, with two or more keys it gives 21
    // to fit the number, and an unsorted column gives none.
    const int markWidth =
        sortedBy ? (keys_.size() > 1 ? kMarkWidth + kNumberWidth : kMarkWidth) : 0;
    // One pixel down from the top, Padding on both sides, and the mark width taken off the right
    // side.
    const QRectF textArea = QRectF(rect).adjusted(HtmlCellDelegate::Padding, 1,
                                                  -HtmlCellDelegate::Padding - markWidth, 0);
    // Header texts are centred vertically in the row, whatever the row's height.
    const qreal lineHeight = QFontMetricsF(font()).height() * text.lineCount();
    // Example: a 24-pixel area with one 16-pixel line starts 4 pixels down. A text taller than the
    // area starts at its top, because max clamps the offset at 0.
    const QRectF line(textArea.left(),
                      textArea.top() + std::max(0.0, (textArea.height() - lineHeight) / 2),
                      textArea.width(), lineHeight);
    text.paint(*painter, line, Qt::AlignHCenter, palette().color(QPalette::ButtonText),
               QColor::fromRgb(look::kLinkColour));
    painter->restore();
    paintSortIndicator(*painter, rect, logicalIndex);
}

void ResultsHeaderView::paintSortIndicator(QPainter& painter, const QRect& rect,
                                           int logicalIndex) const {
    // A key's position in keys_ is its sort order, so the first key found here shows 1.
    const auto key = std::find_if(keys_.begin(), keys_.end(), [&](const SortKey& sortKey) {
        return sortKey.column == logicalIndex;
    });
    if (key == keys_.end())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const int size = 7;
    // The 7-pixel arrow sits 2 pixels plus 1 in from the right edge. For example, rect.right() 99
    // gives a centre x of 99 - 2 - 3.5 - 1 = 92.5.
    const QPointF centre(rect.right() - 2 - size / 2.0 - 1, rect.center().y() + 0.5);
    QPainterPath arrow;
    // Ascending points up: the base is a quarter size below the centre and the apex half a size
    // above it. Descending mirrors this.
    if (key->ascending) {
        arrow.moveTo(centre.x() - size / 2.0, centre.y() + size / 4.0);
        arrow.lineTo(centre.x() + size / 2.0, centre.y() + size / 4.0);
        arrow.lineTo(centre.x(), centre.y() - size / 2.0);
    } else {
        arrow.moveTo(centre.x() - size / 2.0, centre.y() - size / 4.0);
        arrow.lineTo(centre.x() + size / 2.0, centre.y() - size / 4.0);
        arrow.lineTo(centre.x(), centre.y() + size / 2.0);
    }
    arrow.closeSubpath();
    painter.fillPath(arrow, palette().color(QPalette::Dark));
    if (keys_.size() > 1) {
        QFont small = font();
        small.setPixelSize(9);
        painter.setFont(small);
        const QString number = QString::number(key - keys_.begin() + 1);
        const QFontMetrics metrics(small);
        const int width = metrics.horizontalAdvance(number) + 4;
        // The box is the number's advance plus 4 pixels wide, ends one pixel left of the arrow's
        // left edge, and is centred vertically on the section.
        const QRect box(static_cast<int>(centre.x() - size / 2.0) - width - 1,
                        rect.center().y() - metrics.height() / 2, width, metrics.height());
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(box, Qt::yellow);
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignCenter, number);
    }
    painter.restore();
}

// A right press, or a press within a border zone, sets -1, so only a left press away from the
// borders can sort. The base handler still runs, so a press near a border starts a resize.
void ResultsHeaderView::mousePressEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    pressedColumn_ = event->button() == Qt::LeftButton && !nearBorder(x) ? logicalIndexAt(x) : -1;
    QHeaderView::mousePressEvent(event);
}

// The base handler runs first so that a resize drag finishes. pressedColumn_ is cleared before any
// early return, so each press can sort at most once.
void ResultsHeaderView::mouseReleaseEvent(QMouseEvent* event) {
    QHeaderView::mouseReleaseEvent(event);
    const int pressed = pressedColumn_;
    pressedColumn_ = -1;
    if (event->button() != Qt::LeftButton || pressed < 0)
        return;
    const QPoint at = event->position().toPoint();
    // Rejects a release dragged out of the header, onto a border or into another column; pressing
    // in column 2 and releasing over column 3 does not sort.
    if (!rect().contains(at) || nearBorder(at.x()) || logicalIndexAt(at.x()) != pressed)
        return;
    emit sortClicked(pressed, event->modifiers());
}

} // namespace tidemark
