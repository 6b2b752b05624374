#include "engine/results/ResultsModel.h"

#include <stdexcept>
#include <utility>

namespace tidemark {

ResultsModel::ResultsModel() : rows_{headerRow(), Row{}} {}

const ResultsModel::Row& ResultsModel::headerRow() {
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
    if (row < 0 || row >= rowCount())
        throw std::out_of_range("results row " + std::to_string(row) + " does not exist");
    return rows_[static_cast<std::size_t>(row)];
}

const ResultsModel::Row& ResultsModel::rowAt(int row) const {
    return const_cast<ResultsModel*>(this)->rowAt(row);
}

const std::string& ResultsModel::cell(int column, int row) const {
    return rowAt(row).at(static_cast<std::size_t>(column));
}

void ResultsModel::setCell(int column, int row, std::string text) {
    rowAt(row).at(static_cast<std::size_t>(column)) = std::move(text);
}

void ResultsModel::addRow() {
    rows_.emplace_back();
}

void ResultsModel::replaceRows(std::vector<Row> rows) {
    if (rows.size() < 2)
        throw std::invalid_argument("the results need the header row and one row below it");
    beginUpdate();
    rows_ = std::move(rows);
    endUpdate();
}

void ResultsModel::beginUpdate() {
    ++updateDepth_;
}

void ResultsModel::endUpdate() {
    if (updateDepth_ == 0)
        return;
    if (--updateDepth_ == 0 && listener_)
        listener_();
}

} // namespace tidemark
