/*
 * Shows a ResultsModel as a read-only table of six columns with whole-row selection, fixed-height
 * rows and cells drawn by an HTML delegate. View rows are offset by one from result rows; the
 * header stands for result row 0. Model signals set flags that doItemsLayout reads, so rows
 * appended below the visible part only update scroll geometry instead of laying out the whole
 * table again. Right clicks on cells or on the header are reported as rightClickCell, and every
 * release as mouseUp, leaving any popup to whoever listens. Header sort clicks go through the
 * sorter, which hands its keys back to the header for display.
 */
#include "grid/ResultsGrid.h"

#include "engine/results/ResultsClipboard.h"
#include "engine/results/ResultsModel.h"
#include "grid/HtmlCellDelegate.h"
#include "grid/ResultsHeaderView.h"
#include "grid/ResultsTableModel.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>

namespace tidemark {

namespace {

// Silver grid lines. A style sheet would say the same, but the style sheet style looks its rules
// up for every cell drawn, which a long grid feels while scrolling.
class GridLineStyle final : public QProxyStyle {
public:
    // Builds a fresh proxy over a style of the same name as the application's. Parenting it to the
    // grid ties its lifetime to the grid, since setStyle does not take ownership.
    explicit GridLineStyle(QObject* owner) : QProxyStyle(QApplication::style()->name()) {
        setParent(owner);
    }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // The hint is returned as an int holding the colour's RGBA value.
        if (hint == SH_Table_GridLineColor)
            return static_cast<int>(QColor(0xc0, 0xc0, 0xc0).rgba());
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

ResultsGrid::ResultsGrid(ResultsModel& results, QWidget* parent)
    : QTableView(parent), model_(new ResultsTableModel(results, this)),
      header_(new ResultsHeaderView(this)), delegate_(new HtmlCellDelegate(this)),
      canSort_(canSortColumn) {
    setHorizontalHeader(header_);
    setModel(model_);
    setItemDelegate(delegate_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // Scrolled by whole rows: the scroll position is the first row shown.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setTabKeyNavigation(false);
    // Rows alternate between the tooltip background and the window colour.
    setAlternatingRowColors(true);
    // Only AlternateBase changes, so the other colours of the grid's palette stay as they were.
    QPalette bands = palette();
    bands.setColor(QPalette::AlternateBase, bands.color(QPalette::ToolTipBase));
    setPalette(bands);
    setShowGrid(true);
    setStyle(new GridLineStyle(this));
    // Fixed row heights let the view place any row without asking the rows above it.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(RowHeight);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    header_->setFixedHeight(RowHeight);
    header_->setStretchLastSection(true);
    header_->setMinimumSectionSize(8);
    // The grid always has six columns, whose starting widths come from DesignWidths.
    for (int column = 0; column < 6; ++column)
        setColumnWidth(column, DesignWidths[column]);
    // Mouse tracking delivers moves without a button held, so mouseMoveEvent can switch the cursor
    // over links.
    viewport()->setMouseTracking(true);
    // The popup opens on release of the right button, never on its press.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // The header's right clicks and releases are caught in eventFilter.
    header_->viewport()->installEventFilter(this);
    connect(model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                // From the scroll position, not rowAt: asking the header for a row by position
                // makes it recount every row above.
                const int rowsShown = viewport()->height() / RowHeight + 1;
                const int lastShown = verticalScrollBar()->value() + rowsShown;
                const bool appended = last == model_->rowCount() - 1;
                if (appended && first > lastShown)
                    onlyAppendedOutOfSight_ = true;
                else
                    fullLayoutDue_ = true;
            });
    const auto layoutDue = [this] { fullLayoutDue_ = true; };
    connect(model_, &QAbstractItemModel::rowsRemoved, this, layoutDue);
    connect(model_, &QAbstractItemModel::modelReset, this, layoutDue);
    connect(model_, &QAbstractItemModel::layoutChanged, this, layoutDue);
    connect(header_, &ResultsHeaderView::sortClicked, this,
            [this](int column, Qt::KeyboardModifiers modifiers) {
                sortByHeaderClick(column, modifiers & Qt::ShiftModifier);
            });
}

ResultsModel& ResultsGrid::results() const {
    return model_->results();
}

bool ResultsGrid::sortByHeaderClick(int column, bool shift) {
    // With two rows or fewer nothing is sorted, and neither is a column that canSort_ rejects;
    // false tells the caller the click was not taken.
    if (results().rowCount() <= 2 || (canSort_ && !canSort_(column)))
        return false;
    if (!sorter_.headerClick(results(), column, shift))
        return false;
    header_->setSortKeys(sorter_.keys());
    emit sorted();
    return true;
}

void ResultsGrid::doItemsLayout() {
    // Both flags are cleared on every layout. Any full-layout cause since the last layout wins
    // over appended-out-of-sight rows.
    const bool geometryOnly = onlyAppendedOutOfSight_ && !fullLayoutDue_;
    onlyAppendedOutOfSight_ = fullLayoutDue_ = false;
    if (geometryOnly) {
        updateGeometries();
        return;
    }
    QTableView::doItemsLayout();
}

std::pair<int, int> ResultsGrid::selectedResultRows() const {
    int top = -1;
    int bottom = -1;
    if (selectionModel() != nullptr) {
        for (const QItemSelectionRange& range : selectionModel()->selection()) {
            top = top < 0 ? range.top() : std::min(top, range.top());
            bottom = std::max(bottom, range.bottom());
        }
    }
    if (top < 0) {
        // Without a selection, the current row (or row 0) stands in, so a copy always covers at
        // least one row.
        const int current = currentIndex().isValid() ? currentIndex().row() : 0;
        top = bottom = current;
    }
    const int last = results().rowCount() - 1;
    // View row r is result row r + 1, and the range is clamped to result rows 1 through the last.
    return {std::clamp(top + 1, 1, last), std::clamp(bottom + 1, 1, last)};
}

void ResultsGrid::copySelection(bool withTags) const {
    const auto [top, bottom] = selectedResultRows();
    const std::string text = ClipboardText(results(), top, bottom, withTags);
    QApplication::clipboard()->setText(QString::fromStdString(text));
}

std::vector<int> ResultsGrid::columnWidths() const {
    std::vector<int> widths;
    for (int column = 0; column < 6; ++column)
        widths.push_back(columnWidth(column));
    return widths;
}

void ResultsGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // The index's row is shifted by one to give a result row; -1 for row and column means the
        // click fell outside any cell.
        const QModelIndex index = indexAt(event->position().toPoint());
        emit rightClickCell(index.isValid() ? index.row() + 1 : -1,
                            index.isValid() ? index.column() : -1);
        event->accept();
        return; // the right button neither selects nor moves the current row
    }
    QTableView::mousePressEvent(event);
}

void ResultsGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton)
        QTableView::mouseReleaseEvent(event);
    emit mouseUp(event->button(), event->globalPosition().toPoint());
}

QString ResultsGrid::linkAt(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return {};
    // The option is built as for painting, so the delegate hit-tests the same layout it drew.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return delegate_->linkAt(option, index, point);
}

void ResultsGrid::mouseMoveEvent(QMouseEvent* event) {
    if (linkAt(event->position().toPoint()).isEmpty())
        viewport()->unsetCursor();
    else
        viewport()->setCursor(Qt::PointingHandCursor);
    QTableView::mouseMoveEvent(event);
}

bool ResultsGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == header_->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            const int column = header_->logicalIndexAt(mouse->position().toPoint());
            // A header click reports result row 0 and the column under the pointer, or -1 for both
            // past the last section.
            emit rightClickCell(column >= 0 ? 0 : -1, column);
        }
    }
    if (watched == header_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        emit mouseUp(mouse->button(), mouse->globalPosition().toPoint());
    }
    // The event is always passed on, so the header still handles its own clicks and sorting.
    return QTableView::eventFilter(watched, event);
}

} // namespace tidemark
