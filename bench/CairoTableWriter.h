#pragma once

#include "export/ExportOptions.h"
#include "export/ExportTable.h"

#include <filesystem>

namespace tidemark::bench {

// The reference of the PDF export benchmark: the same table on the same pages (landscape A4, 12 mm
// margins, 8-point DejaVu Sans, bold titles at the top of every page, a box around every cell,
// numbers right-aligned, long values broken within their column, "Page n of m" at the foot)
// written with cairo the straightforward way: each cell measured with cairo_text_extents, drawn
// with cairo_show_text, its box drawn as a rectangle.
void writeTableWithCairo(const exporting::ExportTable& table,
                         const exporting::ExportOptions& options,
                         const std::filesystem::path& file);

} // namespace tidemark::bench
