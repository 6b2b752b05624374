/*
 * Holds the results grid as rows owned by pointer, with row 0 as the header, and reports each
 * change to the change listener through notify. Structural changes send an about-to notice and a
 * done notice over an inclusive row range. Between beginUpdate and the matching endUpdate, cell
 * edits gather into one pending row span. That span is reported before any rows move, and again at
 * the outermost endUpdate, which then also calls the plain listener.
 */
#include "engine/results/ResultsModel.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace tidemark {

// The model starts with the header and one empty result row.
ResultsModel::ResultsModel() {
    rows_.push_back(std::make_unique<Row>(headerRow()));
    rows_.push_back(std::make_unique<Row>());
}

const ResultsModel::Row& ResultsModel::headerRow() {
    // Built once and copied into row 0 by the constructor.
    static const Row header{
        R"(<P ALIGN="CENTER" VALIGN="BOTTOM"><B>Date</B></P>)",
        R"(<P ALIGN="CENTER"><B>Rank</B></P>)",
        R"(<P ALIGN="CENTER"><B>Page</B></P>)",
        R"(<P ALIGN="CENTER"><B>URL</B></P>)",
        R"(<P ALIGN="CENTER"><B>Search Term</B></P>)",
        R"(<P ALIGN="CENTER"><B>Search Engine</B></P>)",
    };
    return header;
}

ResultsModel::Row& ResultsModel::rowAt(int row) {
    // Every row access is checked here. cell and setCell then check the column through at(), which
    // throws std::out_of_range.
    if (row < 0 || row >= rowCount())
        throw std::out_of_range("results row " + std::to_string(row) + " does not exist");
    return *rows_[static_cast<std::size_t>(row)];
}

const ResultsModel::Row& ResultsModel::rowAt(int row) const {
    // Shares the non-const check and hands back a const reference.
    return const_cast<ResultsModel*>(this)->rowAt(row);
}

const std::string& ResultsModel::cell(int column, int row) const {
    return rowAt(row).at(static_cast<std::size_t>(column));
}

const ResultsModel::Row& ResultsModel::row(int row) const {
    return rowAt(row);
}

void ResultsModel::setCell(int column, int row, std::string text) {
    rowAt(row).at(static_cast<std::size_t>(column)) = std::move(text);
    cellsChanged(row);
}

void ResultsModel::notify(ResultsChange::Kind kind, int first, int last,
                          const std::vector<int>* order) {
    if (changeListener_)
        changeListener_(ResultsChange{kind, first, last, order});
}

void ResultsModel::cellsChanged(int row) {
    // Outside an update the row is reported at once. Inside one, the pending span widens instead:
    // setCell on rows 5, 2 and 7 gives one RowsChanged for 2..7.
    if (updateDepth_ == 0) {
        notify(ResultsChange::Kind::RowsChanged, row, row);
        return;
    }
    if (changedFirst_ < 0) {
        changedFirst_ = changedLast_ = row;
        return;
    }
    changedFirst_ = std::min(changedFirst_, row);
    changedLast_ = std::max(changedLast_, row);
}

// Row numbers of a pending span would be wrong once rows move, so it is reported first.
void ResultsModel::flushChangedRows() {
    // A value of -1 marks that no span is pending.
    if (changedFirst_ < 0)
        return;
    const int first = changedFirst_;
    const int last = changedLast_;
    // The span is cleared before the notice goes out.
    changedFirst_ = changedLast_ = -1;
    notify(ResultsChange::Kind::RowsChanged, first, last);
}

void ResultsModel::addRow() {
    insertRows(rowCount(), 1);
}

void ResultsModel::insertRows(int row, int count) {
    // Row 0 is refused so the header stays first. A row equal to rowCount appends.
    if (row < 1 || row > rowCount())
        throw std::out_of_range("results row " + std::to_string(row) + " does not exist");
    if (count <= 0)
        return;
    // Pending row numbers must be reported before the rows below shift. insertRows(3, 2) then
    // reports the range 3..4.
    flushChangedRows();
    notify(ResultsChange::Kind::RowsAboutToBeInserted, row, row + count - 1);
    std::vector<std::unique_ptr<Row>> inserted;
    inserted.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        inserted.push_back(std::make_unique<Row>());
    rows_.insert(rows_.begin() + row, std::make_move_iterator(inserted.begin()),
                 std::make_move_iterator(inserted.end()));
    notify(ResultsChange::Kind::RowsInserted, row, row + count - 1);
}

void ResultsModel::removeRows(int first, int count) {
    if (count <= 0)
        return;
    // The header cannot be removed, and the range must lie inside the grid.
    if (first < 1 || first + count > rowCount())
        throw std::out_of_range("results rows " + std::to_string(first) + " to " +
                                std::to_string(first + count - 1) + " do not exist");
    flushChangedRows();
    notify(ResultsChange::Kind::RowsAboutToBeRemoved, first, first + count - 1);
    rows_.erase(rows_.begin() + first, rows_.begin() + first + count);
    notify(ResultsChange::Kind::RowsRemoved, first, first + count - 1);
}

void ResultsModel::replaceRows(std::vector<Row> rows) {
    HeldRows held;
    held.reserve(rows.size());
    for (Row& row : rows)
        held.push_back(std::make_unique<Row>(std::move(row)));
    replaceRows(std::move(held));
}

void ResultsModel::replaceRows(HeldRows held) {
    // Too few rows throw before any notice, which leaves the model as it was. Row 0 of the held
    // rows becomes the header as given.
    if (held.size() < 2)
        throw std::invalid_argument("the results need the header row and one row below it");
    UpdateScope update(*this);
    flushChangedRows();
    // The reset notices span the old rows first and then the new ones.
    notify(ResultsChange::Kind::AboutToReset, 0, rowCount() - 1);
    rows_ = std::move(held);
    notify(ResultsChange::Kind::Reset, 0, rowCount() - 1);
}

void ResultsModel::setRowCount(int count) {
    // A count below 2 is raised to 2. Shrinking removes rows from the end.
    count = std::max(count, 2);
    if (count > rowCount())
        insertRows(rowCount(), count - rowCount());
    else if (count < rowCount())
        removeRows(count, rowCount() - count);
}

bool ResultsModel::deleteResultRow(int row) {
    if (row < 1 || row > rowCount() - 1)
        return false;
    UpdateScope update(*this);
    // The only result row is not removed but replaced: a new empty row 1 goes in, then the old
    // row, now row 2, comes out.
    if (rowCount() > 2) {
        removeRows(row, 1);
    } else {
        insertRows(1, 1);
        removeRows(2, 1);
    }
    return true;
}

void ResultsModel::clear() {
    UpdateScope update(*this);
    flushChangedRows();
    notify(ResultsChange::Kind::AboutToReset, 0, rowCount() - 1);
    // Keeps the header object and gives row 1 a fresh empty row. The shrink releases the rest.
    rows_.resize(2);
    rows_[1] = std::make_unique<Row>();
    rows_.shrink_to_fit();
    notify(ResultsChange::Kind::Reset, 0, rowCount() - 1);
}

void ResultsModel::reorderResultRows(const std::vector<int>& order) {
    // order lists former row numbers for new rows 1..n. With three results, {3,1,2} moves former
    // row 3 to the top.
    if (static_cast<int>(order.size()) != rowCount() - 1)
        throw std::invalid_argument("a new row order must name every result row once");
    // Duplicates and out-of-range entries throw before any notice, so a bad order changes nothing.
    std::vector<char> seen(rows_.size(), 0);
    for (int former : order) {
        if (former < 1 || former >= rowCount() || seen[static_cast<std::size_t>(former)])
            throw std::invalid_argument("a new row order must name every result row once");
        seen[static_cast<std::size_t>(former)] = 1;
    }
    UpdateScope update(*this);
    flushChangedRows();
    notify(ResultsChange::Kind::RowsAboutToBeReordered, 1, rowCount() - 1);
    // Rows are held by pointer, so a sort of many rows moves pointers, never cells.
    std::vector<std::unique_ptr<Row>> reordered;
    reordered.reserve(rows_.size());
    // The header keeps position 0.
    reordered.push_back(std::move(rows_[0]));
    for (int former : order)
        reordered.push_back(std::move(rows_[static_cast<std::size_t>(former)]));
    rows_ = std::move(reordered);
    // The listener gets order by pointer, valid only during this call.
    notify(ResultsChange::Kind::RowsReordered, 1, rowCount() - 1, &order);
}

void ResultsModel::beginUpdate() {
    ++updateDepth_;
}

void ResultsModel::endUpdate() {
    // An endUpdate without a matching beginUpdate is ignored.
    if (updateDepth_ == 0)
        return;
    if (--updateDepth_ != 0)
        return;
    // Only the outermost endUpdate flushes the span and calls listener_.
    flushChangedRows();
    if (listener_)
        listener_();
}

} // namespace tidemark
