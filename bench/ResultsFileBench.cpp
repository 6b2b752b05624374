// Saving and opening a 100,000-row results grid, each beside a plain stdio loop on the same lines
// in the same run: rounds alternate which side goes first, and each round's ours/reference ratio
// counts; the median of the rounds is the figure. The peak heap of one open is counted by
// replacing the global allocator and reported against the file's size. Exits with 1 when a
// target is missed.
#include "engine/results/ResultsFile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace {

// Bytes currently held through the replaced operator new. They are counted with
// malloc_usable_size, so a block's real size counts, not the size requested.
std::atomic<long long> heapInUse{0};
// The highest value heapInUse has reached since main last reset it.
std::atomic<long long> heapPeak{0};

void countAllocation(void* block) {
    if (block == nullptr)
        return;
    // Adds the block's usable size and keeps the new total for the peak check.
    const long long now = heapInUse += static_cast<long long>(malloc_usable_size(block));
    long long peak = heapPeak.load();
    // On failure, compare_exchange_weak reloads peak. The loop ends once the stored peak is
    // already at least now, or once now has been stored.
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
}

} // namespace

// The default array and nothrow forms forward to this one. A zero-size request is raised to 1 so
// the result is a distinct non-null block, and failure throws as the standard requires.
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
    // Subtracts the same usable size countAllocation added, so heapInUse returns to its level
    // before the allocation.
    if (block != nullptr)
        heapInUse -= static_cast<long long>(malloc_usable_size(block));
    std::free(block);
}
#pragma GCC diagnostic pop
// Sized deletes go through the unsized one, so both paths keep the counter.
void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}

namespace {

constexpr int resultRows = 100'000;
constexpr int rounds = 9;
// The open's median per-round ratio must be at most this.
constexpr double openTarget = 1.5;
// The peak heap of one open may be at most this many times the file's bytes.
constexpr double heapTarget = 2.0;

tidemark::ResultsModel bigGrid() {
    tidemark::ResultsModel model;
    // Row 0 is left empty; rows 1 to resultRows carry data, and openInto checks for this same row
    // count.
    model.setRowCount(resultRows + 1);
    for (int row = 1; row <= resultRows; ++row) {
        const std::string n = std::to_string(row);
        model.setCell(0, row, "12/12/2026");
        model.setCell(1, row, n);
        // Row 25, for example, gets 25 / 10 + 1 = 3 here and "Demo Engine 0" in column 5.
        model.setCell(2, row, std::to_string(row / 10 + 1));
        model.setCell(3, row,
                      "<a href=\"http://www.example.com/shop/widgets/page" + n +
                          ".html\">www.example.com/shop/widgets/page" + n + ".html</a><!--hit " +
                          n + "-->");
        model.setCell(4, row, "blue widgets");
        model.setCell(5, row, "Demo Engine " + std::to_string(row % 5));
    }
    return model;
}

// Six widths, one per column, used by the save and by plainWrite's "cw" lines.
const tidemark::ColumnWidths widths{43, 50, 40, 244, 90, 120};

std::string benchFile(const char* name) {
    // The process id in the name keeps concurrent runs from sharing files.
    return (std::filesystem::temp_directory_path() /
            ("tidemark-bench-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

double millisecondsOf(const std::function<void()>& work) {
    const auto begin = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
        .count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // Takes the upper middle; with nine rounds, that is index 4, the true median.
    return values[values.size() / 2];
}

struct Paired {
    double ours;
    double reference;
    double ratio;
};

// Ours and the reference in turns, the first of each round alternating.
Paired measurePaired(const std::function<void()>& ours, const std::function<void()>& reference) {
    ours();
    reference(); // warm-up: page cache and allocator
    std::vector<double> oursTimes;
    std::vector<double> referenceTimes;
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        double oursTime = 0;
        double referenceTime = 0;
        // Even rounds run ours first and odd rounds the reference first, so neither side always
        // gets the warmer machine.
        if (round % 2 == 0) {
            oursTime = millisecondsOf(ours);
            referenceTime = millisecondsOf(reference);
        } else {
            referenceTime = millisecondsOf(reference);
            oursTime = millisecondsOf(ours);
        }
        oursTimes.push_back(oursTime);
        referenceTimes.push_back(referenceTime);
        // Each round's own ratio is kept, so a round that is slow for both sides cancels out.
        ratios.push_back(oursTime / referenceTime);
    }
    return {median(oursTimes), median(referenceTimes), median(ratios)};
}

// The same lines through stdio's buffer, flushed to disk as the save is.
void plainWrite(const tidemark::ResultsModel& grid, const std::string& path) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    // A header line of column and row counts, then one width line per column.
    std::fprintf(out, "%d,%d\r\n", 6, grid.rowCount());
    for (int column = 0; column < 6; ++column)
        std::fprintf(out, "cw %d,%d\r\n", column, widths[static_cast<std::size_t>(column)]);
    for (int row = 0; row < grid.rowCount(); ++row)
        for (int column = 0; column < 6; ++column) {
            const std::string& text = grid.cell(column, row);
            // Empty cells, such as all of row 0, produce no line.
            if (text.empty())
                continue;
            std::fprintf(out, "%d,%d,", column, row);
            std::fwrite(text.data(), 1, text.size(), out);
            std::fputs("\r\n", out);
        }
    std::fflush(out);
    ::fsync(fileno(out));
    std::fclose(out);
}

// The file line by line through stdio's buffer, keeping every line as a string of its own, as a
// reader that keeps what it read must.
std::size_t plainRead(const std::string& path) {
    std::vector<std::string> lines;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    char* line = nullptr;
    std::size_t capacity = 0;
    ssize_t length = 0;
    // getline returns -1 at end of file. It reuses and grows one buffer, which is freed once, and
    // each kept line includes its line ending.
    while ((length = ::getline(&line, &capacity, in)) > 0)
        lines.emplace_back(line, static_cast<std::size_t>(length));
    std::free(line);
    std::fclose(in);
    return lines.size();
}

void openInto(const std::string& path) {
    tidemark::ResultsModel grid;
    tidemark::ColumnWidths read(6, 64);
    tidemark::ResultsFile::open(path, grid, read);
    // A wrong row count aborts, so a broken open cannot pass as a fast one.
    if (grid.rowCount() != resultRows + 1)
        std::abort();
}

bool report(const char* what, const Paired& paired, const char* reference, double target) {
    // The save passes 0 and is only printed; the open is held to openTarget.
    const bool met = target <= 0 || paired.ratio <= target;
    std::printf("%s: ours %.1f ms, reference %.1f ms (%s), ratio %.2f (median of %d paired "
                "rounds), target ",
                what, paired.ours, paired.reference, reference, paired.ratio, rounds);
    if (target > 0)
        std::printf("<= %.1f: %s\n", target, met ? "met" : "MISSED");
    else
        std::printf("none (on par expected)\n");
    return met;
}

} // namespace

int main() {
    const tidemark::ResultsModel grid = bigGrid();
    const std::string savePath = benchFile("save.td");
    const std::string plainPath = benchFile("plain.td");
    const std::string openPath = benchFile("open.td");
    // The open is always timed on this one file, written before any measuring.
    tidemark::ResultsFile::save(openPath, grid, widths);
    const auto fileBytes = static_cast<double>(std::filesystem::file_size(openPath));
    std::printf("results file: %d rows, %.1f MB\n", resultRows, fileBytes / 1e6);

    const Paired save = measurePaired([&] { tidemark::ResultsFile::save(savePath, grid, widths); },
                                      [&] { plainWrite(grid, plainPath); });
    report("save", save, "fprintf loop with fsync", 0);

    const Paired open = measurePaired([&] { openInto(openPath); }, [&] { plainRead(openPath); });
    bool met = report("open", open, "getline loop keeping each line", openTarget);

    // The grid and the other data main holds are in heapInUse already, so only what one open adds
    // on top is measured.
    const long long before = heapInUse;
    heapPeak = before;
    openInto(openPath);
    // For example, a 20 MB rise over a 12 MB file gives 1.67, within the 2.0 target.
    const double heapRatio = static_cast<double>(heapPeak - before) / fileBytes;
    met = heapRatio <= heapTarget && met;
    std::printf("open peak heap: %.1f MB, file %.1f MB, ratio %.2f, target <= %.1f: %s\n",
                static_cast<double>(heapPeak - before) / 1e6, fileBytes / 1e6, heapRatio,
                heapTarget, heapRatio <= heapTarget ? "met" : "MISSED");

    for (const std::string& path : {savePath, plainPath, openPath})
        std::filesystem::remove(path);
    // Exits with 1 when the open's time or its peak heap misses its target.
    return met ? 0 : 1;
}
