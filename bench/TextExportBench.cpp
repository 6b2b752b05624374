// Exports 100,000 result rows to Text, HTML and PDF beside a plain loop that writes the same rows
// to a file with stdio, measured in the same run. The writers build the whole file and replace the
// target through a temporary file flushed to disk; the plain loop does neither, so the ratio shows
// what the safe replacement and the escaping cost.
#include "export/DelimitedTextWriter.h"
#include "export/ExportDateText.h"
#include "export/HtmlWriter.h"
#include "exportwizard/PdfWriter.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace tidemark::exporting;

constexpr int kRows = 100'000;

const ExportTable& rows() {
    static const ExportTable table = [] {
        ExportTable t;
        t.columns = tidemarkColumns();
        for (int i = 0; i < kRows; ++i) {
            const std::string n = std::to_string(i);
            t.rows.push_back({ExportDate{2026, 1 + i % 12, 1 + i % 28}, std::int64_t{1 + i % 100},
                              std::int64_t{1 + i % 10},
                              "http://www.example-site" + n + ".test/products/page?id=" + n,
                              std::string("Demo Search Engine"),
                              "http://search.example.test/results?q=blue+widgets&start=" + n});
        }
        return t;
    }();
    return table;
}

std::filesystem::path target(const char* name) {
    return std::filesystem::temp_directory_path() / name;
}

// The reference: every value formatted and written with stdio, no escaping, no temporary file.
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
    std::fclose(out);
}

void BM_PlainLoopText(benchmark::State& state) {
    rows();
    for (auto _ : state)
        plainLoop("bench-plain.txt", "", "'", "\r\n");
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_TextWriter(benchmark::State& state) {
    rows();
    for (auto _ : state)
        DelimitedTextWriter{}.write(rows(), ExportOptions{}, target("bench-writer.txt"));
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_PlainLoopHtml(benchmark::State& state) {
    rows();
    for (auto _ : state)
        plainLoop("bench-plain.html", "<tr><td>", "</td><td>", "</td></tr>\r\n");
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_HtmlWriter(benchmark::State& state) {
    rows();
    for (auto _ : state)
        HtmlWriter{}.write(rows(), ExportOptions{}, target("bench-writer.html"));
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_PdfWriter(benchmark::State& state) {
    rows();
    for (auto _ : state)
        tidemark::PdfWriter{}.write(rows(), ExportOptions{}, target("bench-writer.pdf"));
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_PlainLoopText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoopHtml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfWriter)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const char* name : {"bench-plain.txt", "bench-writer.txt", "bench-plain.html",
                             "bench-writer.html", "bench-writer.pdf"})
        std::filesystem::remove(target(name));
    return 0;
}
