// The results grid with 100,000 rows, each beside a reference in the same rounds: sorting by rank
// then engine beside the same keys taken out of the rows, std::stable_sort and the rows put in
// their new order; painting the visible part while scrolling, and appending 10,000 rows during a
// simulated poll to an empty grid and to one that already holds 100,000 rows, beside Qt's own
// table view on a plain model of the same rows.
#include "bench/PairedRatio.h"
#include "engine/pages/HitTest.h"
#include "engine/results/ResultRow.h"
#include "engine/results/ResultsModel.h"
#include "engine/results/ResultsSort.h"
#include "grid/HtmlCellDelegate.h"
#include "grid/ResultsGrid.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

using namespace tidemark;

namespace {

constexpr int kRows = 100000;
constexpr int kRounds = 7;
constexpr int kAppends = 10000;
constexpr int kScrollSteps = 100;

std::string engineName(int index) {
    return "Engine " + std::to_string(index);
}

// Rows as polls of 50 engines write them, shuffled as a results file might hold them.
const std::vector<ResultsModel::Row>& pollRows() {
    static const std::vector<ResultsModel::Row> rows = [] {
        std::mt19937 random(1984);
        std::vector<ResultsModel::Row> made;
        made.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            const int rank = static_cast<int>(random() % 1000) + 1;
            const int engine = static_cast<int>(random() % 50);
            const std::string pageURL =
                "http://find" + std::to_string(engine) +
                ".test/?q=blue+whale&start=" + std::to_string((rank - 1) / 10 * 10);
            made.push_back(
                MakeResultRow(ResultRowValues{rank, (rank - 1) / 10 + 1, "abc.test", "blue whale",
                                              pageURL, engineName(engine), "http://find.test/"},
                              "12/1/2026"));
        }
        return made;
    }();
    return rows;
}

void fill(ResultsModel& results, int count) {
    const auto& rows = pollRows();
    results.setRowCount(count + 1);
    for (int row = 1; row <= count; ++row)
        for (int column = 0; column < ResultsModel::columnCount; ++column)
            results.setCell(column, row,
                            rows[static_cast<std::size_t>(row - 1) % rows.size()]
                                [static_cast<std::size_t>(column)]);
}

// Qt's own table view shows this: the same cells as plain text, without markup or links.
class PlainRows final : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : ResultsModel::columnCount;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        return QString::fromStdString(
            rows_[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column())]);
    }
    void fill(int count) {
        beginResetModel();
        const auto& rows = pollRows();
        for (int row = 0; row < count; ++row)
            rows_.push_back(rows[static_cast<std::size_t>(row) % rows.size()]);
        endResetModel();
    }
    void append(ResultsModel::Row row) {
        const int at = static_cast<int>(rows_.size());
        beginInsertRows({}, at, at);
        rows_.push_back(std::move(row));
        endInsertRows();
    }

private:
    std::vector<ResultsModel::Row> rows_;
};

// Set up as the grid sets itself up: fixed row heights, no row headers, no wrapping.
void showLikeTheGrid(QTableView& view) {
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setWordWrap(false);
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setMinimumSectionSize(ResultsGrid::RowHeight);
    view.verticalHeader()->setDefaultSectionSize(ResultsGrid::RowHeight);
    for (int column = 0; column < ResultsModel::columnCount; ++column)
        view.setColumnWidth(column, ResultsGrid::DesignWidths[column]);
    view.horizontalHeader()->setStretchLastSection(true);
    view.resize(1000, 700);
    view.show();
    QApplication::processEvents();
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool sortBenchmark() {
    const auto ours = [] {
        auto results = std::make_unique<ResultsModel>();
        fill(*results, kRows);
        const auto start = std::chrono::steady_clock::now();
        SortResults(*results, {SortKey{1, true}, SortKey{5, true}});
        return secondsSince(start);
    };
    // What the sort does by hand: the rank read from its text and the engine's cell taken out of
    // each row, the keys sorted stably, and the rows moved into their new order.
    const auto reference = [] {
        struct Key {
            int rank;
            std::string_view engine;
            int row;
        };
        std::vector<ResultsModel::Row> rows = pollRows();
        std::vector<ResultsModel::Row> sorted;
        const auto start = std::chrono::steady_clock::now();
        std::vector<Key> keys;
        keys.reserve(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            int rank = 0;
            std::from_chars(rows[i][1].data(), rows[i][1].data() + rows[i][1].size(), rank);
            keys.push_back(Key{rank, rows[i][5], static_cast<int>(i)});
        }
        std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
            if (a.rank != b.rank)
                return a.rank < b.rank;
            return a.engine < b.engine;
        });
        sorted.reserve(rows.size());
        for (const Key& key : keys)
            sorted.push_back(std::move(rows[static_cast<std::size_t>(key.row)]));
        rows.swap(sorted);
        return secondsSince(start);
    };
    return bench::report("sort 100,000 rows by rank, engine",
                         bench::summarize(bench::runPairedTimed(kRounds, ours, reference)), 1.3);
}

// Scroll steps of `step` rows on a shown 100,000-row view, each painted at once.
void scroll(QTableView& view, int step) {
    QScrollBar* bar = view.verticalScrollBar();
    int value = bar->value();
    for (int i = 0; i < kScrollSteps; ++i) {
        value = (value + step) % (bar->maximum() - step);
        bar->setValue(value);
        view.viewport()->repaint();
    }
}

void scrollBenchmark(int step) {
    ResultsModel results;
    fill(results, kRows);
    ResultsGrid grid(results);
    grid.resize(1000, 700);
    grid.show();
    QApplication::processEvents();
    PlainRows plain;
    plain.fill(kRows);
    QTableView view;
    view.setModel(&plain);
    showLikeTheGrid(view);
    const auto figures = bench::summarize(bench::runPaired(
        kRounds, [&] { scroll(grid, step); }, [&] { scroll(view, step); }));
    bench::report("scroll step of " + std::to_string(step) + " rows, painted / QTableView", figures,
                  0, kScrollSteps, "step");
}

// A poll appending 10,000 rows, ten per page with the window's events handled after each page,
// to a shown grid that already holds `before` rows.
void appendBenchmark(int before) {
    const auto& rows = pollRows();
    const auto values = [&](int i) {
        const std::string& rank = rows[static_cast<std::size_t>(i)][1];
        return ResultRowValues{i + 1, i / 10 + 1, "abc.test", "blue whale", "http://find.test/?q=x",
                               rank,  rank};
    };
    const auto ours = [&] {
        ResultsModel results;
        if (before > 0)
            fill(results, before);
        ResultsGrid grid(results);
        grid.resize(1000, 700);
        grid.show();
        grid.scrollToBottom();
        QApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kAppends; ++i) {
            AppendResultRow(results, values(i));
            if (i % 10 == 9)
                QApplication::processEvents();
        }
        return secondsSince(start);
    };
    const auto reference = [&] {
        PlainRows plain;
        plain.fill(before);
        QTableView view;
        view.setModel(&plain);
        showLikeTheGrid(view);
        view.scrollToBottom();
        QApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kAppends; ++i) {
            plain.append(MakeResultRow(values(i), "12/1/2026"));
            if (i % 10 == 9)
                QApplication::processEvents();
        }
        return secondsSince(start);
    };
    // Qt's view takes seconds for this: the fewest rounds.
    bench::report("append 10,000 to " + std::to_string(before) + " rows / QTableView",
                  bench::summarize(bench::runPairedTimed(bench::kMinRounds, ours, reference)), 0);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::printf("median of %d paired rounds, ours and the reference alternating\n", kRounds);
    const bool met = sortBenchmark();
    scrollBenchmark(3);
    scrollBenchmark(36);
    appendBenchmark(0);
    appendBenchmark(kRows);
    return met ? 0 : 1;
}
