#pragma once

#include "grid/HtmlCellText.h"

#include <QCache>
#include <QFont>
#include <QStyledItemDelegate>

namespace tidemark {

// Draws the results grid's HTML cells: anchors as links that a left click opens through the
// program's link rule, comments hidden, no word wrap, cells that hold a number right-aligned, all
// aligned to the top. Only the cells the view asks for are laid out, and each distinct cell text
// is read and measured once while it stays in the cache, so scrolling a grid of any length costs
// the same.
class HtmlCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The role under which the model hands out a cell's HTML as it is stored.
    static constexpr int HtmlRole = Qt::UserRole + 1;
    // Space between a cell's border and its text.
    static constexpr int Padding = 2;

    explicit HtmlCellDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // The target of the link at `point` of the cell drawn in `option.rect`, or an empty text.
    QString linkAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                   const QPoint& point) const;

    // The cell's text read and measured in `font`, from the cache when it is there.
    const HtmlCellText& cellText(const QString& html, const QFont& font) const;
    // How many cell texts were read and measured since the delegate was made.
    int layoutsMade() const { return layoutsMade_; }

private:
    QRectF textRect(const QRect& cell) const;
    Qt::Alignment alignmentFor(const QString& html) const;

    mutable QCache<QString, HtmlCellText> cache_;
    mutable QFont cachedFont_;
    mutable int layoutsMade_ = 0;
};

} // namespace tidemark
