// dBase and Paradox exports of 100,000 and 1,000,000 result rows beside the delimited-text export
// of the same rows. Each export runs in a child process of its own that builds the rows and then
// writes them, so the peak memory the system reports for that child (ru_maxrss) is the rows plus
// what the export itself held at its largest.
//
// Two targets per format, and the program fails when one is missed:
// - memory: the peak of the 1,000,000-row export at most that of the delimited-text export of the
//   same rows plus 32 MiB (a writer that holds the whole file, or a copy of every text, exceeds
//   it);
// - time: writing 1,000,000 rows takes at most 11 times as long as writing 100,000.
// The speed beside the text export is printed for information; bench_export holds its targets.
#include "bench/ExportRows.h"
#include "export/DbfWriter.h"
#include "export/DelimitedTextWriter.h"
#include "export/ParadoxWriter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace tidemark::exporting;
using tidemark::bench::benchFolder;
using tidemark::bench::exportRows;

constexpr int kSmallRows = 100000;
constexpr int kLargeRows = 1000000;
constexpr double kMaxGrowth = 11.0;
constexpr double kMaxExtraMiB = 32.0;

struct Format {
    const char* name;
    const char* extension;
    std::function<void(const ExportTable&, const std::filesystem::path&)> write;
};

template <typename Writer> Format format(const char* name, const char* extension) {
    return {name, extension, [](const ExportTable& table, const std::filesystem::path& file) {
                Writer{}.write(table, ExportOptions{}, file);
            }};
}

struct Run {
    double seconds = 0; // the fastest of the child's writes
    double peakMiB = 0; // the child's peak resident memory
    std::uintmax_t bytes = 0;
    bool ok = false;
};

// Builds `rows` rows in a child process and writes them `rounds` times; the fastest write counts,
// as the others only add what the machine did meanwhile.
Run runInChild(const Format& format, int rows, int rounds) {
    int pipe[2];
    if (::pipe(pipe) != 0)
        return {};
    const std::filesystem::path file = benchFolder() / (std::string("ours.") + format.extension);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        const ExportTable table = exportRows(rows);
        double best = 1e30;
        for (int round = 0; round < rounds; ++round) {
            const auto start = std::chrono::steady_clock::now();
            format.write(table, file);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            best = std::min(best, took.count());
        }
        const bool sent = ::write(pipe[1], &best, sizeof best) == sizeof best;
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipe[1]);
    Run run;
    const bool read = child > 0 && ::read(pipe[0], &run.seconds, sizeof run.seconds) ==
                                       static_cast<ssize_t>(sizeof run.seconds);
    ::close(pipe[0]);
    int status = 0;
    rusage usage{};
    if (child > 0)
        ::wait4(child, &status, 0, &usage);
    run.ok = read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::error_code error;
    run.bytes = std::filesystem::file_size(file, error);
    std::filesystem::remove(file, error);
    return run;
}

bool reportMemory(const Format& ours, const Run& run, const Run& text) {
    const double extra = run.peakMiB - text.peakMiB;
    const bool met = run.ok && extra <= kMaxExtraMiB;
    std::printf("%-8s 1,000,000 rows peak memory: ours %8.1f MiB (file %7.1f MiB)  text export "
                "%8.1f MiB  ours - text %+8.1f MiB  target <= %+.0f MiB  %s\n",
                ours.name, run.peakMiB, static_cast<double>(run.bytes) / 1048576.0, text.peakMiB,
                extra, kMaxExtraMiB, met ? "met" : "MISSED");
    return met;
}

bool reportGrowth(const Format& ours, const Run& small, const Run& large, const Run& textSmall,
                  const Run& textLarge) {
    const double growth = large.seconds / small.seconds;
    const bool met = small.ok && large.ok && growth <= kMaxGrowth;
    std::printf("%-8s time 100,000 -> 1,000,000 rows: ours %8.3f s -> %8.3f s  ratio %6.2f  "
                "(text export ratio %6.2f)  target <= %.0f  %s\n",
                ours.name, small.seconds, large.seconds, growth,
                textLarge.seconds / textSmall.seconds, kMaxGrowth, met ? "met" : "MISSED");
    std::printf("%-8s beside the text export: %5.2fx at 100,000 rows, %5.2fx at 1,000,000 rows "
                "(for information)\n",
                ours.name, small.seconds / textSmall.seconds, large.seconds / textLarge.seconds);
    std::fflush(stdout);
    return met;
}

} // namespace

int main() {
    const Format text = format<DelimitedTextWriter>("Text", "txt");
    const std::vector<Format> formats = {format<DbfWriter>("dBase", "dbf"),
                                         format<ParadoxWriter>("Paradox", "db")};
    std::printf("each export in a child process of its own; fastest of 5 writes of 100,000 rows "
                "and of 5 of 1,000,000\n");
    const Run textSmall = runInChild(text, kSmallRows, 5);
    const Run textLarge = runInChild(text, kLargeRows, 5);
    bool met = textSmall.ok && textLarge.ok;
    for (const Format& ours : formats) {
        const Run small = runInChild(ours, kSmallRows, 5);
        const Run large = runInChild(ours, kLargeRows, 5);
        met = reportMemory(ours, large, textLarge) && met;
        met = reportGrowth(ours, small, large, textSmall, textLarge) && met;
    }
    std::filesystem::remove_all(benchFolder());
    return met ? 0 : 1;
}
