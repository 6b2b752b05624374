#pragma once

#include "export/ExportOptions.h"
#include "export/ExportTable.h"

#include <filesystem>

namespace tidemark::bench {

// The reference of the PDF export benchmark: the same table on the same pages (landscape A4, 12 mm
// margins, 8-point DejaVu Sans, bold titles at the top of every page, numbers right-aligned, long
// values broken within their column, "Page n of m" at the foot) written with cairo, making the
// writer's drawing choices: every cell measured once to find its row's height, a left-aligned cell
// of a one-line row drawn without measuring it again, and the rules between the cells drawn once
// per page as lines rather than a box around every cell.
void writeTableWithCairo(const exporting::ExportTable& table,
                         const exporting::ExportOptions& options,
                         const std::filesystem::path& file);

} // namespace tidemark::bench
