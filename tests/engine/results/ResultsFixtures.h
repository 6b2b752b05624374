#pragma once

#include "engine/results/ResultsModel.h"

#include <string>
#include <vector>

namespace tidemark::testing {

// A grid holding exactly these result rows (an empty list leaves the one empty result row).
inline ResultsModel resultsWith(const std::vector<ResultsModel::Row>& rows) {
    ResultsModel results;
    if (!rows.empty())
        results.setRowCount(static_cast<int>(rows.size()) + 1);
    for (std::size_t row = 0; row < rows.size(); ++row)
        for (int column = 0; column < ResultsModel::columnCount; ++column)
            results.setCell(column, static_cast<int>(row) + 1,
                            rows[row][static_cast<std::size_t>(column)]);
    return results;
}

// The cells of one column of the result rows, top to bottom.
inline std::vector<std::string> columnOf(const ResultsModel& results, int column) {
    std::vector<std::string> cells;
    for (int row = 1; row < results.rowCount(); ++row)
        cells.push_back(results.cell(column, row));
    return cells;
}

} // namespace tidemark::testing
