// The results grid with 100,000 rows: sorting by rank then engine beside std::stable_sort on the
// same keys, painting the visible part while scrolling, and appending 10,000 rows during a
// simulated poll to an empty grid and to one that already holds 100,000 rows.
#include "engine/pages/HitTest.h"
#include "engine/results/ResultRow.h"
#include "engine/results/ResultsModel.h"
#include "engine/results/ResultsSort.h"
#include "grid/HtmlCellDelegate.h"
#include "grid/ResultsGrid.h"

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

using namespace tidemark;

namespace {

constexpr int kRows = 100000;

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

void BM_SortByRankThenEngine(benchmark::State& state) {
    std::unique_ptr<ResultsModel> results;
    for (auto _ : state) {
        state.PauseTiming();
        results.reset(); // freeing the rows is no part of the sort
        results = std::make_unique<ResultsModel>();
        fill(*results, kRows);
        state.ResumeTiming();
        SortResults(*results, {SortKey{1, true}, SortKey{5, true}});
        benchmark::DoNotOptimize(results->cell(1, 1));
    }
}
BENCHMARK(BM_SortByRankThenEngine)->Unit(benchmark::kMillisecond);

// The reference: the same two keys already taken out of the rows, sorted by std::stable_sort.
void BM_StableSortOfTheSameKeys(benchmark::State& state) {
    struct Key {
        int rank;
        std::string_view engine;
        int row;
    };
    const auto& rows = pollRows();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Key> keys;
        keys.reserve(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            keys.push_back(Key{std::stoi(rows[i][1]), rows[i][5], static_cast<int>(i)});
        state.ResumeTiming();
        std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
            if (a.rank != b.rank)
                return a.rank < b.rank;
            return a.engine < b.engine;
        });
        benchmark::DoNotOptimize(keys.front().row);
    }
}
BENCHMARK(BM_StableSortOfTheSameKeys)->Unit(benchmark::kMillisecond);

// One scroll step of `state.range(0)` rows on a shown 100,000-row grid, painted at once.
void BM_ScrollStep(benchmark::State& state) {
    ResultsModel results;
    fill(results, kRows);
    ResultsGrid grid(results);
    grid.resize(1000, 700);
    grid.show();
    QApplication::processEvents();
    QScrollBar* bar = grid.verticalScrollBar();
    const int step = static_cast<int>(state.range(0));
    int value = 0;
    for (auto _ : state) {
        value = (value + step) % (bar->maximum() - step);
        bar->setValue(value);
        grid.viewport()->repaint();
    }
    state.counters["layouts"] = grid.cellDelegate()->layoutsMade();
}
BENCHMARK(BM_ScrollStep)->Arg(3)->Arg(36)->Unit(benchmark::kMillisecond);

// A poll appending 10,000 rows, ten per page with the window's events handled after each page,
// to a shown grid that already holds state.range(0) rows.
void BM_Append10000DuringPoll(benchmark::State& state) {
    const auto& rows = pollRows();
    for (auto _ : state) {
        state.PauseTiming();
        ResultsModel results;
        if (state.range(0) > 0)
            fill(results, static_cast<int>(state.range(0)));
        ResultsGrid grid(results);
        grid.resize(1000, 700);
        grid.show();
        grid.scrollToBottom();
        QApplication::processEvents();
        state.ResumeTiming();
        for (int i = 0; i < 10000; ++i) {
            const ResultsModel::Row& row = rows[static_cast<std::size_t>(i)];
            AppendResultRow(results, ResultRowValues{i + 1, i / 10 + 1, "abc.test", "blue whale",
                                                     "http://find.test/?q=x", row[1], row[1]});
            if (i % 10 == 9)
                QApplication::processEvents();
        }
        benchmark::DoNotOptimize(results.rowCount());
    }
}
BENCHMARK(BM_Append10000DuringPoll)
    ->Arg(0)
    ->Arg(kRows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
