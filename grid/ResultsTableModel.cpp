/*
 * Presents results, whose row 0 holds the header texts, as a Qt table model one row shorter, and
 * relays each ResultsChange to the view as the matching Qt model notification. The constructor
 * installs apply as the results' change listener, and the destructor replaces it with an empty one
 * so that no change reaches a destroyed model. data and headerData both read results_.cell, giving
 * HTML under HtmlRole and plain text under DisplayRole. Begin and end notifications arrive as
 * separate changes, so apply depends on the results sending them in matching pairs.
 */
#include "grid/ResultsTableModel.h"

#include "engine/results/ResultsModel.h"
#include "grid/HtmlCellDelegate.h"
#include "grid/HtmlCellText.h"

namespace tidemark {

ResultsTableModel::ResultsTableModel(ResultsModel& results, QObject* parent)
    : QAbstractTableModel(parent), results_(results) {
    results_.setChangeListener([this](const ResultsChange& change) { apply(change); });
}

ResultsTableModel::~ResultsTableModel() {
    results_.setChangeListener({});
}

// Results holding only the header row give 0 view rows.
int ResultsTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : results_.rowCount() - 1;
}

int ResultsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ResultsModel::columnCount;
}

// A text with no '<' and no '&' has neither tags nor entities, so it is returned without parsing;
// for example, "42" never reaches HtmlCellText.
QString ResultsTableModel::plainText(const std::string& html) {
    if (html.find('<') == std::string::npos && html.find('&') == std::string::npos)
        return QString::fromStdString(html);
    return HtmlCellText(html).plainText();
}

QVariant ResultsTableModel::data(const QModelIndex& index, int role) const {
    // View row r reads results row r + 1. A row past the last results row yields an empty value.
    if (!index.isValid() || index.row() + 1 >= results_.rowCount())
        return {};
    const std::string& cell = results_.cell(index.column(), index.row() + 1);
    if (role == HtmlCellDelegate::HtmlRole)
        return QString::fromStdString(cell);
    if (role == Qt::DisplayRole)
        return plainText(cell);
    return {};
}

QVariant ResultsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and out-of-range sections go to the base class; horizontal sections read
    // results row 0.
    if (orientation != Qt::Horizontal || section < 0 || section >= ResultsModel::columnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == HtmlCellDelegate::HtmlRole)
        return QString::fromStdString(results_.cell(section, 0));
    if (role == Qt::DisplayRole)
        return plainText(results_.cell(section, 0));
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ResultsTableModel::flags(const QModelIndex& index) const {
    // Cells can be selected but not edited, since ItemIsEditable is never set.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// An empty begin and end pair makes the view drop its rows and read rowCount and data again.
void ResultsTableModel::reset() {
    beginResetModel();
    endResetModel();
}

void ResultsTableModel::apply(const ResultsChange& change) {
    using Kind = ResultsChange::Kind;
    // Results rows to view rows: the header is not a row of the view.
    const int first = change.first - 1;
    const int last = change.last - 1;
    switch (change.kind) {
    case Kind::RowsAboutToBeInserted:
        beginInsertRows({}, first, last);
        break;
    case Kind::RowsInserted:
        endInsertRows();
        break;
    case Kind::RowsAboutToBeRemoved:
        beginRemoveRows({}, first, last);
        break;
    case Kind::RowsRemoved:
        endRemoveRows();
        break;
    case Kind::RowsChanged:
        // A change that starts at row 0 includes the header. If it also reaches row 1 or beyond,
        // the view rows from 0 to last change as well; results rows 0 to 3 mean the header plus
        // view rows 0 to 2.
        if (change.first == 0)
            emit headerDataChanged(Qt::Horizontal, 0, ResultsModel::columnCount - 1);
        if (change.last >= 1)
            emit dataChanged(index(std::max(first, 0), 0),
                             index(last, ResultsModel::columnCount - 1));
        break;
    case Kind::RowsAboutToBeReordered:
        emit layoutAboutToBeChanged();
        break;
    case Kind::RowsReordered: {
        // newOrder[i] is the former results row now at results row i + 1.
        std::vector<int> newRowOf(change.newOrder->size() + 1, 0);
        // Inverts the order so that newRowOf[former] holds the new results row. For example,
        // newOrder {3,1,2} gives newRowOf[3]=1, [1]=2 and [2]=3, while slot 0, the header, stays
        // 0.
        for (std::size_t row = 0; row < change.newOrder->size(); ++row)
            newRowOf[static_cast<std::size_t>((*change.newOrder)[row])] = static_cast<int>(row) + 1;
        // Each persistent index, such as those held by the selection, moves to the view row its
        // former row now occupies. A former row beyond the order's size becomes an invalid index.
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& old : before) {
            const int formerRow = old.row() + 1;
            after << (formerRow < static_cast<int>(newRowOf.size())
                          ? index(newRowOf[static_cast<std::size_t>(formerRow)] - 1, old.column())
                          : QModelIndex());
        }
        changePersistentIndexList(before, after);
        emit layoutChanged();
        break;
    }
    case Kind::AboutToReset:
        beginResetModel();
        break;
    case Kind::Reset:
        endResetModel();
        break;
    }
}

} // namespace tidemark
