#pragma once

#include <QTableView>

namespace tidemark {

class ResultsModel;
class ResultsTableModel;

// The results grid: the rows of the results under their six headers, whole rows selected, no
// editing. The grid's own commands (sorting, deleting, copying, printing) act on the results
// through the main window.
class ResultsGrid final : public QTableView {
    Q_OBJECT
public:
    // Design widths of the six columns; the last one stretches to fill the grid.
    static constexpr int DesignWidths[6] = {43, 44, 44, 39, 80, 244};

    explicit ResultsGrid(ResultsModel& results, QWidget* parent = nullptr);

    ResultsModel& results() const;
    ResultsTableModel* tableModel() const { return model_; }

private:
    ResultsTableModel* model_;
};

} // namespace tidemark
