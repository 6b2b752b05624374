#pragma once

#include "engine/results/ResultsSort.h"
#include "grid/HtmlCellDelegate.h"

#include <vector>

#include <QHeaderView>

namespace tidemark {

// The results grid's header row: the HTML header texts, the sort indicator of every sort key with
// its order number on yellow when there are several, and the click that sorts. A click sorts only
// when the left button is pressed and released in the header, in one column, and not within
// BorderZone pixels of a column border, where a drag resizes the column instead.
class ResultsHeaderView final : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int BorderZone = 4;

    explicit ResultsHeaderView(QWidget* parent = nullptr);

    void setSortKeys(std::vector<SortKey> keys);
    const std::vector<SortKey>& sortKeys() const { return keys_; }

    // Whether `x` (in the header's coordinates) lies within BorderZone of a column border.
    bool nearBorder(int x) const;

signals:
    // A click that may sort column `column`; Shift adds or reverses a key.
    void sortClicked(int column, Qt::KeyboardModifiers modifiers);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintSortIndicator(QPainter& painter, const QRect& rect, int logicalIndex) const;

    HtmlCellDelegate texts_;
    std::vector<SortKey> keys_;
    int pressedColumn_ = -1; // the column of a left press that may become a sorting click
};

} // namespace tidemark
