/*
 * Builds the results grid as a read-only table view over a ResultsTableModel that it creates and
 * owns as the model's Qt parent. It selects whole rows in one contiguous range, hides the row
 * header and starts the six columns at their design widths.
 */
#include "mainwindow/ResultsGrid.h"

#include "mainwindow/ResultsTableModel.h"

#include <QHeaderView>

namespace tidemark {

ResultsGrid::ResultsGrid(ResultsModel& results, QWidget* parent)
    : QTableView(parent), model_(new ResultsTableModel(results, this)) {
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setShowGrid(true);
    setStyleSheet(QStringLiteral("QTableView { gridline-color: silver; }"));
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(18);
    verticalHeader()->setMinimumSectionSize(18);
    horizontalHeader()->setFixedHeight(20);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    // The last column still stretches because of setStretchLastSection, so its 244 only sets where
    // it starts.
    for (int column = 0; column < 6; ++column)
        setColumnWidth(column, DesignWidths[column]);
}

ResultsModel& ResultsGrid::results() const {
    return model_->results();
}

} // namespace tidemark
