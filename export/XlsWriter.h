#pragma once

#include "export/ExportWriter.h"

namespace tidemark::exporting {

// The binary Excel 97-2003 workbook (.xls): BIFF8 records in a compound file, one worksheet with
// bold centred titles, dates as date cells in the wizard's date layout, the columns' widths, and
// the generator text as the application name in the document summary.
class XlsWriter final : public ExportWriter {
public:
    void write(const ExportTable& table, const ExportOptions& options,
               const std::filesystem::path& file) const override;
};

} // namespace tidemark::exporting
