#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace tidemark {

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
    void setCell(int column, int row, std::string text);
    // One empty row at the end.
    void addRow();
    // Every row at once, the header row first, as an opened file gives them; at least two rows,
    // else std::invalid_argument. One update.
    void replaceRows(std::vector<Row> rows);

    // Updates nest; the listener hears once, when the outermost one ends (the grid repaints).
    void beginUpdate();
    void endUpdate();
    void setUpdateListener(std::function<void()> listener) { listener_ = std::move(listener); }

    // The header texts of row 0, one HTML text per column.
    static const Row& headerRow();

private:
    Row& rowAt(int row);
    const Row& rowAt(int row) const;

    std::vector<Row> rows_;
    int updateDepth_ = 0;
    std::function<void()> listener_;
};

} // namespace tidemark
