/*
 * Builds a `ResultsModel` for tests from `GridRow` entries, converting each through
 * `MakeResultRow` exactly as the poll would write it. Raw rank or page texts can then overwrite
 * cells to provoke conversion errors.
 */
#include "tests/exportwizard/ExportTestSupport.h"

#include "engine/results/ResultRow.h"

namespace tidemark::test {

ResultsModel gridWithRows(const std::vector<GridRow>& rows) {
    ResultsModel grid;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A new grid already holds one data row, so rows are added only from the second entry
        // onward.
        if (i > 0)
            grid.addRow();
        const GridRow& row = rows[i];
        // The term and page address are built from rank and page, so each row is traceable: rank 7
        // gives term 7.
        const std::string term = "term " + std::to_string(row.rank);
        const std::string pageURL = "http://se.test/?p=" + std::to_string(row.page);
        ResultRow cells = MakeResultRow(ResultRowValues{row.rank, row.page, row.url, term, pageURL,
                                                        "Demo Engine", "http://demo.test/"},
                                        row.date);
        // Cells 1 and 2 are rank and page. A raw text replaces the converted number, so invalid
        // input can be tested.
        if (!row.rankText.empty())
            cells[1] = row.rankText;
        if (!row.pageText.empty())
            cells[2] = row.pageText;
        for (int c = 0; c < ResultsModel::columnCount; ++c)
            grid.setCell(c, static_cast<int>(i) + 1, cells[static_cast<std::size_t>(c)]);
    }
    return grid;
}

} // namespace tidemark::test
