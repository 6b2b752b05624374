/*
 * Supplies the benchmarks with synthetic export rows and one scratch folder per run.
 */
#include "bench/ExportRows.h"

#include <string>

#include <stdlib.h>

namespace tidemark::bench {

using namespace exporting;

ExportTable exportRows(int count) {
    ExportTable t;
    t.columns = tidemarkColumns();
    t.rows.reserve(static_cast<std::size_t>(count));
    // Each field cycles with its own period. Example: row 13 gets the date 2026-2-14, the numbers
    // 14 and 14, example13, Engine 13 and search term 13.
    for (int r = 0; r < count; ++r)
        t.rows.push_back(
            {ExportDate{2020 + r % 7, 1 + r % 12, 1 + r % 28}, std::int64_t{1 + r % 1000},
             std::int64_t{1 + r % 100},
             "http://www.example" + std::to_string(r % 500) + ".com/page/" + std::to_string(r),
             "Engine " + std::to_string(r % 50), "search term " + std::to_string(r % 200)});
    return t;
}

std::filesystem::path benchFolder() {
    // The static initialiser runs once, so every call returns the same folder.
    static const std::filesystem::path path = [] {
        std::string templ = (std::filesystem::temp_directory_path() / "tidemark-bench-XXXXXX");
        return std::filesystem::path(::mkdtemp(templ.data()));
    }();
    return path;
}

} // namespace tidemark::bench
