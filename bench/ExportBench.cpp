#include "export/DbfWriter.h"
#include "export/ExportDateText.h"
#include "export/XlsWriter.h"
#include "export/XlsxWriter.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

// 100,000 result rows written to Excel and dBase, beside a plain loop writing the same rows as
// delimited text (what the text export does at its simplest) to a file in the same folder. An XLS
// worksheet holds at most 65,536 rows, so XLS writes the first 65,535 under the titles.
namespace {

using namespace tidemark::exporting;

constexpr int kRows = 100000;
constexpr int kXlsRows = 65535;

const ExportTable& rows() {
    static const ExportTable table = [] {
        ExportTable t;
        t.columns = tidemarkColumns();
        for (int r = 0; r < kRows; ++r)
            t.rows.push_back(
                {ExportDate{2020 + r % 7, 1 + r % 12, 1 + r % 28}, std::int64_t{1 + r % 1000},
                 std::int64_t{1 + r % 100},
                 "http://www.example" + std::to_string(r % 500) + ".com/page/" + std::to_string(r),
                 "Engine " + std::to_string(r % 50), "search term " + std::to_string(r % 200)});
        return t;
    }();
    return table;
}

std::filesystem::path folder() {
    static const std::filesystem::path path = [] {
        std::string templ = (std::filesystem::temp_directory_path() / "tidemark-bench-XXXXXX");
        return std::filesystem::path(::mkdtemp(templ.data()));
    }();
    return path;
}

const ExportTable& xlsRows() {
    static const ExportTable table = [] {
        ExportTable t = rows();
        t.rows.resize(kXlsRows);
        return t;
    }();
    return table;
}

void writeWith(benchmark::State& state, const ExportWriter& writer, const std::string& extension,
               const ExportTable& table) {
    const auto file = folder() / ("bench." + extension);
    const ExportOptions options;
    for (auto _ : state)
        writer.write(table, options, file);
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(table.rows.size()));
}

void BM_Excel(benchmark::State& state) {
    writeWith(state, XlsxWriter{}, "xlsx", rows());
}
void BM_Xls65535(benchmark::State& state) {
    writeWith(state, XlsWriter{}, "xls", xlsRows());
}
void BM_Dbase(benchmark::State& state) {
    writeWith(state, DbfWriter{}, "dbf", rows());
}

// The reference: every value turned into text and written with its separators, then the file
// flushed to disk and renamed into place as the writers do.
void BM_DelimitedTextLoop(benchmark::State& state) {
    const auto file = folder() / "bench.txt";
    const auto temp = folder() / "bench.txt.tmp";
    const ExportOptions options;
    for (auto _ : state) {
        std::string out;
        for (const ExportColumn& column : rows().columns)
            out += column.title + options.Separator;
        out += options.RecordSeparator;
        for (const ExportRow& row : rows().rows) {
            for (const ExportValue& value : row) {
                if (const auto* text = std::get_if<std::string>(&value))
                    out += *text;
                else if (const auto* number = std::get_if<std::int64_t>(&value))
                    out += std::to_string(*number);
                else if (const auto* date = std::get_if<ExportDate>(&value))
                    out += dateText(*date, options.Formats);
                out += options.Separator;
            }
            out += options.RecordSeparator;
        }
        std::FILE* f = std::fopen(temp.c_str(), "wb");
        std::fwrite(out.data(), 1, out.size(), f);
        std::fflush(f);
        ::fsync(::fileno(f));
        std::fclose(f);
        std::filesystem::rename(temp, file);
    }
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_DelimitedTextLoop)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Excel)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Xls65535)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Dbase)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    xlsRows();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(folder());
    return 0;
}
