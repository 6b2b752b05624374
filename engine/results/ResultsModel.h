#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tidemark {

// What changed in the results, precise enough that a view repaints and re-lays out only the rows
// concerned: appending a row during a poll costs the same however many rows are there already.
// Rows are model rows (the header is row 0).
struct ResultsChange {
    enum class Kind {
        RowsAboutToBeInserted, // rows first..last are about to appear; they do not exist yet
        RowsInserted,
        RowsAboutToBeRemoved, // rows first..last still exist
        RowsRemoved,
        RowsChanged,            // cells of rows first..last have new texts
        RowsAboutToBeReordered, // every result row may move (sort)
        RowsReordered,          // newOrder[i] is the former row of row i
        AboutToReset,           // everything changes (clear)
        Reset,
    };
    Kind kind;
    int first = 0;
    int last = -1;
    const std::vector<int>* newOrder = nullptr;
};

// The rows of the results grid without any widget: a header row at index 0 and at least one
// result row below it, six text cells each. The grid shows it; the poll writes into it; the
// results file and the export read it back.
class ResultsModel final {
public:
    static constexpr int columnCount = 6;
    using Row = std::array<std::string, columnCount>;

    // The header row and one empty result row, as the grid starts.
    ResultsModel();

    int rowCount() const { return static_cast<int>(rows_.size()); }
    // Cells outside the grid raise std::out_of_range.
    const std::string& cell(int column, int row) const;
    const Row& row(int row) const;
    void setCell(int column, int row, std::string text);
    // One empty row at the end.
    void addRow();
    // Empty rows in front of `row` (1..rowCount()); rows from there move down.
    void insertRows(int row, int count);
    // Rows first..first+count-1, never the header; raises std::out_of_range outside the rows.
    void removeRows(int first, int count);
    // Rows as the model holds them, each on its own, so that rows built aside move in without a
    // copy of the whole grid.
    using HeldRows = std::vector<std::unique_ptr<Row>>;

    // Every row at once, the header row first, as an opened file gives them; at least two rows,
    // else std::invalid_argument. One update, reported as a reset.
    void replaceRows(std::vector<Row> rows);
    // The same for rows already held one by one; none may be null.
    void replaceRows(HeldRows rows);
    // Grows with empty rows at the end or cuts rows off the end; at least the header and one row.
    void setRowCount(int count);

    // Results exist when the Date cell of the first result row is not empty.
    bool hasResults() const { return !(*rows_[1])[0].empty(); }

    // Removes result row `row` keeping at least one result row: the only result row is replaced by
    // an empty one. Rows outside 1..rowCount()-1 are left alone; returns whether anything changed.
    bool deleteResultRow(int row);
    // Back to the header and one empty result row.
    void clear();
    // Puts result row order[i] at row i + 1; `order` is a permutation of 1..rowCount()-1.
    void reorderResultRows(const std::vector<int>& order);

    // Updates nest; the update listener hears once, when the outermost one ends (the grid
    // repaints), and the cells changed inside are reported then as one RowsChanged span.
    void beginUpdate();
    void endUpdate();
    void setUpdateListener(std::function<void()> listener) { listener_ = std::move(listener); }
    // Hears every change; structural ones (insert, remove, reorder, reset) come in about-to / done
    // pairs around the change itself, so an item model can forward them as they happen.
    void setChangeListener(std::function<void(const ResultsChange&)> listener) {
        changeListener_ = std::move(listener);
    }

    // begin/endUpdate around a scope, ended also when the scope is left by an exception.
    class UpdateScope final {
    public:
        explicit UpdateScope(ResultsModel& model) : model_(model) { model_.beginUpdate(); }
        ~UpdateScope() { model_.endUpdate(); }
        UpdateScope(const UpdateScope&) = delete;
        UpdateScope& operator=(const UpdateScope&) = delete;

    private:
        ResultsModel& model_;
    };

    // The header texts of row 0, one HTML text per column.
    static const Row& headerRow();

private:
    Row& rowAt(int row);
    const Row& rowAt(int row) const;
    void notify(ResultsChange::Kind kind, int first, int last,
                const std::vector<int>* order = nullptr);
    void cellsChanged(int row);
    void flushChangedRows();

    HeldRows rows_; // never null
    int updateDepth_ = 0;
    int changedFirst_ = -1; // rows whose cells changed inside the current update
    int changedLast_ = -1;
    std::function<void()> listener_;
    std::function<void(const ResultsChange&)> changeListener_;
};

} // namespace tidemark
