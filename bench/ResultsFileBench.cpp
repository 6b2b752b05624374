// Saving and opening a 100,000-row results grid, beside a plain buffered stdio loop writing and
// reading the same lines in the same run. Peak heap during a call is counted by replacing the
// global allocator, and reported against the file's size.
#include "engine/results/ResultsFile.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

namespace {

std::atomic<long long> heapInUse{0};
std::atomic<long long> heapPeak{0};

void countAllocation(void* block) {
    if (block == nullptr)
        return;
    const long long now = heapInUse += static_cast<long long>(malloc_usable_size(block));
    long long peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
}

} // namespace

void* operator new(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr)
        throw std::bad_alloc();
    countAllocation(block);
    return block;
}
// The replacement allocator hands out malloc's blocks, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept {
    if (block != nullptr)
        heapInUse -= static_cast<long long>(malloc_usable_size(block));
    std::free(block);
}
#pragma GCC diagnostic pop
void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}

namespace {

constexpr int resultRows = 100'000;

tidemark::ResultsModel& bigGrid() {
    static tidemark::ResultsModel grid = [] {
        tidemark::ResultsModel model;
        for (int row = 1; row <= resultRows; ++row) {
            if (row > 1)
                model.addRow();
            const std::string n = std::to_string(row);
            model.setCell(0, row, "12/12/2026");
            model.setCell(1, row, n);
            model.setCell(2, row, std::to_string(row / 10 + 1));
            model.setCell(3, row,
                          "<a href=\"http://www.example.com/shop/widgets/page" + n +
                              ".html\">www.example.com/shop/widgets/page" + n +
                              ".html</a><!--hit " + n + "-->");
            model.setCell(4, row, "blue widgets");
            model.setCell(5, row, "Demo Engine " + std::to_string(row % 5));
        }
        return model;
    }();
    return grid;
}

const tidemark::ColumnWidths widths{43, 50, 40, 244, 90, 120};

std::string benchFile(const char* name) {
    return (std::filesystem::temp_directory_path() /
            ("tidemark-bench-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

void reportMemory(benchmark::State& state, const std::string& path, long long heapBefore) {
    const auto fileBytes = static_cast<double>(std::filesystem::file_size(path));
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["peak_heap_x_file"] = static_cast<double>(heapPeak - heapBefore) / fileBytes;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileBytes));
}

void BM_ResultsFileSave(benchmark::State& state) {
    const tidemark::ResultsModel& grid = bigGrid();
    const std::string path = benchFile("save.td");
    const long long before = heapInUse;
    heapPeak = before;
    for (auto _ : state)
        tidemark::ResultsFile::save(path, grid, widths);
    reportMemory(state, path, before);
    std::filesystem::remove(path);
}

// The same lines through stdio's buffer, flushed to disk as the save is.
void BM_PlainLoopWrite(benchmark::State& state) {
    const tidemark::ResultsModel& grid = bigGrid();
    const std::string path = benchFile("plain.td");
    const long long before = heapInUse;
    heapPeak = before;
    for (auto _ : state) {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::fprintf(out, "%d,%d\r\n", 6, grid.rowCount());
        for (int column = 0; column < 6; ++column)
            std::fprintf(out, "cw %d,%d\r\n", column, widths[static_cast<std::size_t>(column)]);
        for (int row = 0; row < grid.rowCount(); ++row)
            for (int column = 0; column < 6; ++column) {
                const std::string& text = grid.cell(column, row);
                if (text.empty())
                    continue;
                std::fprintf(out, "%d,%d,", column, row);
                std::fwrite(text.data(), 1, text.size(), out);
                std::fputs("\r\n", out);
            }
        std::fflush(out);
        if (state.range(0) != 0)
            ::fsync(fileno(out));
        std::fclose(out);
    }
    reportMemory(state, path, before);
    std::filesystem::remove(path);
}

void BM_ResultsFileOpen(benchmark::State& state) {
    const std::string path = benchFile("open.td");
    tidemark::ResultsFile::save(path, bigGrid(), widths);
    const long long before = heapInUse;
    heapPeak = before;
    for (auto _ : state) {
        tidemark::ResultsModel grid;
        tidemark::ColumnWidths read(6, 64);
        tidemark::ResultsFile::open(path, grid, read);
        benchmark::DoNotOptimize(grid.rowCount());
    }
    reportMemory(state, path, before);
    std::filesystem::remove(path);
}

// Reading the same file line by line through stdio's buffer into one string per line.
void BM_PlainLoopRead(benchmark::State& state) {
    const std::string path = benchFile("read.td");
    tidemark::ResultsFile::save(path, bigGrid(), widths);
    const long long before = heapInUse;
    heapPeak = before;
    for (auto _ : state) {
        std::vector<std::string> lines;
        std::FILE* in = std::fopen(path.c_str(), "rb");
        char* line = nullptr;
        std::size_t capacity = 0;
        ssize_t length = 0;
        while ((length = ::getline(&line, &capacity, in)) > 0)
            lines.emplace_back(line, static_cast<std::size_t>(length));
        std::free(line);
        std::fclose(in);
        benchmark::DoNotOptimize(lines.size());
    }
    reportMemory(state, path, before);
    std::filesystem::remove(path);
}

} // namespace

BENCHMARK(BM_ResultsFileSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoopWrite)->Arg(1)->Arg(0)->ArgName("fsync")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultsFileOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoopRead)->Unit(benchmark::kMillisecond);
