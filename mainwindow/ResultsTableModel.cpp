/*
 * Adapts ResultsModel to Qt's table model. Results row 0 feeds the horizontal header and results
 * row n+1 is view row n, so the view shows rowCount minus one rows. The model installs itself as
 * the results' update listener when constructed and clears that listener when destroyed. refresh
 * compares the results' new size with shownRows_ and then inserts rows, repaints the known rows or
 * resets the whole view.
 */
#include "mainwindow/ResultsTableModel.h"

#include "engine/results/ResultsModel.h"

#include <QTextDocumentFragment>

namespace tidemark {

ResultsTableModel::ResultsTableModel(ResultsModel& results, QObject* parent)
    : QAbstractTableModel(parent), results_(results), shownRows_(results.rowCount() - 1) {
    results_.setUpdateListener([this] { refresh(); });
}

ResultsTableModel::~ResultsTableModel() {
    results_.setUpdateListener({});
}

int ResultsTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownRows_;
}

int ResultsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ResultsModel::columnCount;
}

QString ResultsTableModel::plainText(const std::string& html) {
    // Text with no tag and no entity is returned as is, so "42" skips building a text document.
    if (html.find('<') == std::string::npos && html.find('&') == std::string::npos)
        return QString::fromStdString(html);
    return QTextDocumentFragment::fromHtml(QString::fromStdString(html)).toPlainText();
}

QVariant ResultsTableModel::data(const QModelIndex& index, int role) const {
    // The second test covers results that shrank before refresh has reset the view.
    if (!index.isValid() || index.row() >= shownRows_ || index.row() + 1 >= results_.rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return plainText(results_.cell(index.column(), index.row() + 1));
    // Columns 1 and 2 are right-aligned and every other column is left-aligned, all at the top.
    if (role == Qt::TextAlignmentRole && index.column() >= 1 && index.column() <= 2)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignTop);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignTop);
    return {};
}

QVariant ResultsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ResultsModel::columnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return plainText(results_.cell(section, 0));
    return QAbstractTableModel::headerData(section, orientation, role);
}

void ResultsTableModel::refresh() {
    const int rows = results_.rowCount() - 1;
    // A shrink cannot be reported as row inserts, so the view is reset and re-reads everything.
    if (rows < shownRows_) {
        reset();
        return;
    }
    // Known rows may have changed content. With shownRows_ 3 and rowCount 6, rows 0 to 2 are
    // repainted and then rows 3 to 4 are inserted.
    if (shownRows_ > 0)
        emit dataChanged(index(0, 0), index(shownRows_ - 1, ResultsModel::columnCount - 1));
    if (rows > shownRows_) {
        beginInsertRows({}, shownRows_, rows - 1);
        // The count is raised between begin and end, so rowCount already reports the new rows when
        // views query it after endInsertRows.
        shownRows_ = rows;
        endInsertRows();
    }
}

void ResultsTableModel::reset() {
    beginResetModel();
    shownRows_ = results_.rowCount() - 1;
    endResetModel();
}

} // namespace tidemark
