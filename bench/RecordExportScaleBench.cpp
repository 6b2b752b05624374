// dBase and Paradox exports of 100,000 and 1,000,000 result rows beside the delimited-text export
// of the same rows. Two targets per format, and the program fails when one is missed:
// - memory: a child process of its own builds 1,000,000 rows and exports them once, so the peak
//   the system reports for it (ru_maxrss) is the rows plus what the export held at its largest;
//   it may exceed that of the delimited-text export by at most 32 MiB (a writer that holds the
//   whole file, or a copy of every text, exceeds it);
// - time: in another child, exports of 100,000 and of 1,000,000 rows alternate in paired rounds;
//   the median of the rounds' ratios is at most 11.
// The speed beside the text export is printed for information; bench_export holds its targets.
#include "bench/ExportRows.h"
#include "bench/PairedRatio.h"
#include "export/DbfWriter.h"
#include "export/DelimitedTextWriter.h"
#include "export/ParadoxWriter.h"

#include <algorithm>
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
using tidemark::bench::PairedFigures;
using tidemark::bench::runPaired;
using tidemark::bench::summarize;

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

constexpr int kRounds = 5;

// Runs `work` in a child process of its own: its result comes back through a pipe, and the
// child's peak resident memory through wait4. False when the child did not finish.
template <class Result>
bool inChild(const std::function<Result()>& work, Result& result, double& peakMiB) {
    int pipe[2];
    if (::pipe(pipe) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        const Result made = work();
        ::_exit(::write(pipe[1], &made, sizeof made) == sizeof made ? 0 : 1);
    }
    ::close(pipe[1]);
    const bool read =
        child > 0 && ::read(pipe[0], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
    ::close(pipe[0]);
    int status = 0;
    rusage usage{};
    if (child > 0)
        ::wait4(child, &status, 0, &usage);
    peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Peak {
    bool ok = false;
    double MiB = 0;
    std::uintmax_t bytes = 0; // the file's size
};

// The peak memory of a process that builds 1,000,000 rows and exports them once.
Peak peakOf(const Format& format) {
    const std::filesystem::path file = benchFolder() / (std::string("peak.") + format.extension);
    Peak peak;
    peak.ok = inChild<std::uintmax_t>(
        [&] {
            format.write(exportRows(kLargeRows), file);
            return std::filesystem::file_size(file);
        },
        peak.bytes, peak.MiB);
    std::filesystem::remove(file);
    return peak;
}

struct Growth {
    bool ok = false;
    double small = 0; // seconds
    double large = 0;
    double ratio = 0; // the median of the rounds' ratios large / small
};

// Exports of 100,000 and of 1,000,000 rows in turn in the same process, paired round by round,
// so that what the machine does meanwhile touches both sides alike.
Growth growthOf(const Format& format) {
    // Each size replaces a file of its own, as removing the other's would cost it time.
    const auto file = [&](const char* size) {
        return benchFolder() / (std::string(size) + "." + format.extension);
    };
    Growth growth;
    double ignored = 0;
    growth.ok = inChild<Growth>(
        [&] {
            const ExportTable small = exportRows(kSmallRows);
            const ExportTable large = exportRows(kLargeRows);
            const PairedFigures figures = summarize(runPaired(
                kRounds, [&] { format.write(large, file("large")); },
                [&] { format.write(small, file("small")); }));
            return Growth{true, figures.reference, figures.ours, figures.ratio};
        },
        growth, ignored);
    std::filesystem::remove(file("small"));
    std::filesystem::remove(file("large"));
    return growth;
}

bool reportMemory(const Format& ours, const Peak& peak, const Peak& text) {
    const double extra = peak.MiB - text.MiB;
    const bool met = peak.ok && text.ok && extra <= kMaxExtraMiB;
    std::printf("%-8s 1,000,000 rows peak memory: ours %8.1f MiB (file %7.1f MiB)  text export "
                "%8.1f MiB  ours - text %+8.1f MiB  target <= %+.0f MiB  %s\n",
                ours.name, peak.MiB, static_cast<double>(peak.bytes) / 1048576.0, text.MiB, extra,
                kMaxExtraMiB, met ? "met" : "MISSED");
    return met;
}

bool reportGrowth(const Format& ours, const Growth& growth, const Growth& text) {
    const bool met = growth.ok && growth.ratio <= kMaxGrowth;
    std::printf("%-8s time 100,000 -> 1,000,000 rows: ours %8.3f s -> %8.3f s  ratio %6.2f  "
                "(text export %6.2f)  target <= %.0f  %s\n",
                ours.name, growth.small, growth.large, growth.ratio, text.ratio, kMaxGrowth,
                met ? "met" : "MISSED");
    std::printf("%-8s beside the text export: %5.2fx at 100,000 rows, %5.2fx at 1,000,000 rows "
                "(for information)\n",
                ours.name, growth.small / text.small, growth.large / text.large);
    std::fflush(stdout);
    return met;
}

} // namespace

int main() {
    const Format text = format<DelimitedTextWriter>("Text", "txt");
    const std::vector<Format> formats = {format<DbfWriter>("dBase", "dbf"),
                                         format<ParadoxWriter>("Paradox", "db")};
    std::printf("peak memory: each export of 1,000,000 rows in a child process of its own; time: "
                "median of %d paired rounds of 100,000 and 1,000,000 rows\n",
                kRounds);
    const Peak textPeak = peakOf(text);
    const Growth textGrowth = growthOf(text);
    bool met = textPeak.ok && textGrowth.ok;
    for (const Format& ours : formats) {
        met = reportMemory(ours, peakOf(ours), textPeak) && met;
        met = reportGrowth(ours, growthOf(ours), textGrowth) && met;
    }
    std::filesystem::remove_all(benchFolder());
    return met ? 0 : 1;
}
