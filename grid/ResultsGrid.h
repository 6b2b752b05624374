#pragma once

#include "engine/results/ResultsSort.h"
#include "grid/PrintSettings.h"

#include <functional>
#include <utility>
#include <vector>

#include <QTableView>

namespace tidemark {

class HtmlCellDelegate;
class ResultsHeaderView;
class ResultsModel;
class ResultsTableModel;

// The results grid: the rows of the results under their six HTML headers, drawn by the HTML cell
// delegate in alternating bands with silver lines; whole rows selected, one or a range; no
// editing. A clean left click on a header cell sorts (Shift adds or reverses a key); the right
// mouse button reports the row it was pressed on and, on release, asks for the popup menu. The
// grid keeps its print settings for printing, preview and page setup.
class ResultsGrid final : public QTableView {
    Q_OBJECT
public:
    // Design widths of the six columns; the last one stretches to fill the grid.
    static constexpr int DesignWidths[6] = {43, 44, 44, 39, 80, 244};
    static constexpr int RowHeight = 18;

    explicit ResultsGrid(ResultsModel& results, QWidget* parent = nullptr);

    ResultsModel& results() const;
    ResultsHeaderView* header() const { return header_; }
    // The link target under `point` of the viewport, or an empty text.
    QString linkAt(const QPoint& point) const;
    const ResultsSorter& sorter() const { return sorter_; }

    // Asked before a header click sorts a column; sorting goes ahead when it answers true.
    void setCanSort(std::function<bool(int column)> canSort) { canSort_ = std::move(canSort); }
    // A header click on `column`: sorts under the grid's rules. Returns whether rows were sorted.
    bool sortByHeaderClick(int column, bool shift);

    // The results rows of the selection, top and bottom; the current row, or the first result
    // row, when nothing is selected.
    std::pair<int, int> selectedResultRows() const;
    // Puts the selected rows on the clipboard, with or without their HTML tags.
    void copySelection(bool withTags) const;

    std::vector<int> columnWidths() const;
    PrintSettings& printSettings() { return printSettings_; }
    const PrintSettings& printSettings() const { return printSettings_; }

signals:
    // A press of the right mouse button: the results row under it (0 on the header, -1 outside
    // every cell) and the column (-1 outside).
    void rightClickCell(int row, int column);
    // A mouse button released over the grid, at `globalPosition`.
    void mouseUp(Qt::MouseButton button, const QPoint& globalPosition);
    // The rows were sorted by a header click.
    void sorted();

public slots:
    void doItemsLayout() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A pointing hand over a link, as a browser shows, so the user sees what a click opens.
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ResultsTableModel* model_;
    ResultsHeaderView* header_;
    HtmlCellDelegate* delegate_;
    ResultsSorter sorter_;
    std::function<bool(int)> canSort_;
    PrintSettings printSettings_;
    // Since the last layout only rows below the visible ones were added: the view needs its
    // scroll range updated, not a repaint of every visible cell.
    bool onlyAppendedOutOfSight_ = false;
    bool fullLayoutDue_ = false;
};

} // namespace tidemark
