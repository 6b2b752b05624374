#pragma once

#include <string>

#include <QAbstractTableModel>

namespace tidemark {

class ResultsModel;
struct ResultsChange;

// The results rows for a Qt view: the header row of the results becomes the view's header, every
// result row below it a row of the view (view row = results row - 1). Each change of the results
// reaches the view as precisely as it happened: an appended row is one inserted row and one
// changed row, so a poll adding rows costs the same however long the grid already is; a sort
// keeps the selection on the rows that moved.
class ResultsTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultsTableModel(ResultsModel& results, QObject* parent = nullptr);
    ~ResultsTableModel() override;

    ResultsModel& results() const { return results_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // Display: the cell as the plain text it shows; HtmlCellDelegate::HtmlRole: its HTML.
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Makes the view read every row again, after the results were replaced without reporting it.
    void reset();

    // A cell's HTML as the plain text it shows.
    static QString plainText(const std::string& html);

private:
    void apply(const ResultsChange& change);

    ResultsModel& results_;
};

} // namespace tidemark
