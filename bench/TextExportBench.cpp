// Exports 100,000 result rows to Text, HTML and PDF, each against a reference that writes the same
// rows, measured in the same run: ours and the reference in turn, round after round, and the
// median of the rounds' ratios held to its target.
// - Text and HTML: a plain stdio loop writing every value unescaped, flushed to disk with fsync as
//   the writers' safe replacement does, so the ratio shows what escaping and the replacement cost.
// - PDF: the same table on the same pages written with cairo making the writer's drawing choices
//   (bench/CairoTableWriter). Besides the time, the file's size against cairo's, and the writer's
//   peak memory at 10,000 and at 100,000 rows: it must not grow with the number of pages.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "bench/CairoTableWriter.h"
#include "bench/PairedRatio.h"
#include "export/DelimitedTextWriter.h"
#include "export/ExportDateText.h"
#include "export/HtmlWriter.h"
#include "exportwizard/PdfWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QGuiApplication>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace tidemark::exporting;

constexpr int kRows = 100'000;

ExportTable rowsOf(int count) {
    ExportTable t;
    t.columns = tidemarkColumns();
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        t.rows.push_back({ExportDate{2026, 1 + i % 12, 1 + i % 28}, std::int64_t{1 + i % 100},
                          std::int64_t{1 + i % 10},
                          "http://www.example-site" + n + ".test/products/page?id=" + n,
                          std::string("Demo Search Engine"),
                          "http://search.example.test/results?q=blue+widgets&start=" + n});
    }
    return t;
}

const ExportTable& rows() {
    static const ExportTable table = rowsOf(kRows);
    return table;
}

std::filesystem::path target(const char* name) {
    return std::filesystem::temp_directory_path() / name;
}

// The reference of Text and HTML: every value formatted and written with stdio, no escaping, no
// temporary file, flushed to disk before it counts as written.
void plainLoop(const char* name, const char* begin, const char* separator, const char* end) {
    FILE* out = std::fopen(target(name).c_str(), "wb");
    const DataFormats formats;
    for (const ExportRow& row : rows().rows) {
        std::fputs(begin, out);
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0)
                std::fputs(separator, out);
            if (const auto* text = std::get_if<std::string>(&row[c]))
                std::fwrite(text->data(), 1, text->size(), out);
            else if (const auto* number = std::get_if<std::int64_t>(&row[c]))
                std::fprintf(out, "%lld", static_cast<long long>(*number));
            else if (const auto* date = std::get_if<ExportDate>(&row[c]))
                std::fputs(dateText(*date, formats).c_str(), out);
        }
        std::fputs(end, out);
    }
    std::fflush(out);
    ::fsync(fileno(out));
    std::fclose(out);
}

// Rounds of ours and the reference in turn, the side that goes first alternating; prints the
// medians and the median of the paired ratios. Returns whether the ratio is within the target.
bool compare(const char* title, int rounds, const std::function<void()>& reference,
             const std::function<void()>& ours, double target) {
    using namespace tidemark::bench;
    return report(title, summarize(runPaired(rounds, ours, reference)), target);
}

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The writer's peak memory beyond what the process held before it ran, in KiB: measured in a
// child process after a small warm-up write (fonts loaded), so that nothing else counts.
long writerPeakKiB(const std::function<void(const ExportTable&)>& write, int count) {
    const ExportTable table = rowsOf(count);
    const ExportTable warmUp = rowsOf(50);
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        write(warmUp);
        const long before = residentKiB();
        write(table);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::_Exit(static_cast<int>(std::min(255L, std::max(0L, usage.ru_maxrss - before) / 1024)));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? static_cast<long>(WEXITSTATUS(status)) * 1024 : -1;
}

bool compareMemory() {
    const auto ours = [](const ExportTable& table) {
        tidemark::PdfWriter{}.write(table, ExportOptions{}, target("bench-memory.pdf"));
    };
    const auto cairo = [](const ExportTable& table) {
        tidemark::bench::writeTableWithCairo(table, ExportOptions{}, target("bench-memory.pdf"));
    };
    const long oursSmall = writerPeakKiB(ours, kRows / 10);
    const long oursLarge = writerPeakKiB(ours, kRows);
    const long cairoSmall = writerPeakKiB(cairo, kRows / 10);
    const long cairoLarge = writerPeakKiB(cairo, kRows);
    // Whole MiB: a few MiB of growth are the allocator's, not the writer's.
    const long growth = oursLarge - oursSmall;
    constexpr long allowedKiB = 8 * 1024;
    std::printf("  PDF peak memory beyond the process, MiB: ours %ld at %d rows, %ld at %d rows; "
                "cairo %ld and %ld | growth %ld MiB (target <= %ld) %s\n",
                oursSmall / 1024, kRows / 10, oursLarge / 1024, kRows, cairoSmall / 1024,
                cairoLarge / 1024, growth / 1024, allowedKiB / 1024,
                growth <= allowedKiB ? "met" : "NOT MET");
    return growth <= allowedKiB;
}

bool comparePdf() {
    const auto ours = [] {
        tidemark::PdfWriter{}.write(rows(), ExportOptions{}, target("bench-writer.pdf"));
    };
    const auto cairo = [] {
        tidemark::bench::writeTableWithCairo(rows(), ExportOptions{}, target("bench-cairo.pdf"));
    };
    bool met = compare("PDF 100,000 rows / cairo, same choices", 5, cairo, ours, 1.25);
    const double size = static_cast<double>(std::filesystem::file_size(target("bench-writer.pdf")));
    const double cairoSize =
        static_cast<double>(std::filesystem::file_size(target("bench-cairo.pdf")));
    const double sizeRatio = size / cairoSize;
    std::printf("%-46s ours %9.1f MB  reference %9.1f MB  ratio %6.2f  target <= 1.50  %s\n",
                "PDF file size / cairo", size / 1e6, cairoSize / 1e6, sizeRatio,
                sizeRatio <= 1.5 ? "met" : "MISSED");
    met = sizeRatio <= 1.5 && met;
    return compareMemory() && met;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    rows();
    std::printf("%d rows exported, medians of interleaved rounds\n", kRows);
    bool met = compare(
        "Text 100,000 rows / stdio loop", 9, [] { plainLoop("bench-plain.txt", "", "'", "\r\n"); },
        [] { DelimitedTextWriter{}.write(rows(), ExportOptions{}, target("bench-writer.txt")); },
        2.0);
    met = compare(
              "HTML 100,000 rows / stdio loop", 9,
              [] { plainLoop("bench-plain.html", "<tr><td>", "</td><td>", "</td></tr>\r\n"); },
              [] { HtmlWriter{}.write(rows(), ExportOptions{}, target("bench-writer.html")); },
              2.0) &&
          met;
    met = comparePdf() && met;
    for (const char* name :
         {"bench-plain.txt", "bench-writer.txt", "bench-plain.html", "bench-writer.html",
          "bench-writer.pdf", "bench-cairo.pdf", "bench-memory.pdf"})
        std::filesystem::remove(target(name));
    return met ? 0 : 1;
}
