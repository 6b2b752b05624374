#pragma once

#include "export/ExportWriter.h"

namespace tidemark::exporting {

// Excel 2007 and later (.xlsx): one worksheet, bold centred titles, dates as date cells in the
// wizard's date layout, the columns' widths, the generator text as the workbook's creator.
class XlsxWriter final : public ExportWriter {
public:
    void write(const ExportTable& table, const ExportOptions& options,
               const std::filesystem::path& file) const override;
};

} // namespace tidemark::exporting
