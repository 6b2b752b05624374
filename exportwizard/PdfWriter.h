#pragma once

#include "export/ExportWriter.h"

namespace tidemark {

// A PDF document through Qt's PDF writer: the records as a table on landscape A4 pages, the
// titles centred and bold at the top of every page, numbers right-aligned, long values wrapped
// within their column, "Page n of m" at the foot of each page. Written to a temporary file that
// replaces the target only when complete.
class PdfWriter final : public exporting::ExportWriter {
public:
    void write(const exporting::ExportTable& table, const exporting::ExportOptions& options,
               const std::filesystem::path& file) const override;
};

} // namespace tidemark
