/*
 * Draws a grid cell from the HTML string under HtmlRole by taking an HtmlCellText from a cache
 * keyed by that string and measured in the option's font. paint, sizeHint and linkAt all go
 * through cellText, so a cell that is shown, sized and clicked is parsed once while it stays
 * cached. Asking for a different font empties the cache, because the stored widths hold for one
 * font only. Cells that read as a number are right-aligned, and a left release with no modifiers
 * over a link opens it.
 */
#include "grid/HtmlCellDelegate.h"

#include "dialogs/LinkOpener.h"
#include "dialogs/Look.h"
#include "engine/results/ResultsSort.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace tidemark {

namespace {

// Enough for every cell of several screens, small beside the rows of a long poll.
constexpr int kCachedCells = 8192;

} // namespace

HtmlCellDelegate::HtmlCellDelegate(QObject* parent) : QStyledItemDelegate(parent) {
    // Texts are inserted at QCache's default cost of one, so this caps the number of cells; the
    // cache owns and deletes what it evicts.
    cache_.setMaxCost(kCachedCells);
}

const HtmlCellText& HtmlCellDelegate::cellText(const QString& html, const QFont& font) const {
    // Cached runs carry widths for the old font, so all of them are dropped.
    if (font != cachedFont_) {
        cache_.clear();
        cachedFont_ = font;
    }
    if (const HtmlCellText* cached = cache_.object(html))
        return *cached;
    // The returned reference lasts only until a later call evicts this entry or a font change
    // clears the cache, so callers use it at once.
    auto* text = new HtmlCellText(html.toStdString());
    text->measure(font);
    ++layoutsMade_;
    cache_.insert(html, text);
    return *text;
}

QRectF HtmlCellDelegate::textRect(const QRect& cell) const {
    // Insets the text by Padding on both sides and one pixel at the top; the bottom stays the
    // cell's.
    return QRectF(cell).adjusted(Padding, 1, -Padding, 0);
}

Qt::Alignment HtmlCellDelegate::alignmentFor(const QString& html) const {
    return readsAsNumber(html.toStdString()) ? Qt::AlignRight : Qt::AlignLeft;
}

void HtmlCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // A plain fill from the view's option (its state and band) instead of the style's item
    // panel, which costs more than the cell's text on a long grid.
    const bool selected = option.state & QStyle::State_Selected;
    // Disabled items use the disabled group; otherwise the choice depends on whether the view's
    // window is active.
    const QPalette::ColorGroup group =
        option.state & QStyle::State_Enabled
            ? (option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive)
            : QPalette::Disabled;
    if (selected)
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    else if (option.features & QStyleOptionViewItem::Alternate)
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::AlternateBase));

    const QString html = index.data(HtmlRole).toString();
    // An empty cell gets only its background.
    if (html.isEmpty())
        return;
    const QColor textColour =
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    // On a selected row links take the highlighted text colour, so they stay readable on the
    // highlight.
    const QColor linkColour = selected ? textColour : QColor::fromRgb(look::kLinkColour);
    // The font set for this cell must not leak into the next cell the view paints.
    painter->save();
    painter->setFont(option.font);
    cellText(html, option.font)
        .paint(*painter, textRect(option.rect), alignmentFor(html), textColour, linkColour);
    painter->restore();
}

QSize HtmlCellDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const HtmlCellText& text = cellText(index.data(HtmlRole).toString(), option.font);
    // Width is the widest line plus padding on both sides plus one; height is lines times the
    // font's height plus two, e.g. two lines at 15 give 32.
    return QSize(static_cast<int>(text.width()) + 2 * Padding + 1,
                 option.fontMetrics.height() * text.lineCount() + 2);
}

QString HtmlCellDelegate::linkAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                                 const QPoint& point) const {
    const QString html = index.data(HtmlRole).toString();
    if (html.isEmpty())
        return {};
    return cellText(html, option.font).linkAt(point, textRect(option.rect), alignmentFor(html));
}

bool HtmlCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Other buttons, modified clicks and clicks off a link go to the base class, so selection
        // keeps working.
        if (mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier) {
            const QString target = linkAt(option, index, mouse->position().toPoint());
            if (!target.isEmpty()) {
                LinkOpener::open(target);
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace tidemark
