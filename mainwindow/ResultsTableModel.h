#pragma once

#include <QAbstractTableModel>

namespace tidemark {

class ResultsModel;

// The results rows for a Qt view: the header row of the results becomes the view's header, every
// result row below it a row of the view. Rows the poll appends reach the view as soon as the
// poll's update of the results ends.
class ResultsTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultsTableModel(ResultsModel& results, QObject* parent = nullptr);
    ~ResultsTableModel() override;

    ResultsModel& results() const { return results_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Tells the view about what changed in the results since the last call: appended rows are
    // inserted, anything else makes the view read every row again.
    void refresh();
    // After the results were replaced or shrunk as a whole.
    void reset();

    // A cell's HTML as the plain text it shows.
    static QString plainText(const std::string& html);

private:
    ResultsModel& results_;
    int shownRows_ = 0; // result rows the view knows
};

} // namespace tidemark
