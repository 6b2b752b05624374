#pragma once

#include "export/ExportWriter.h"

namespace tidemark::exporting {

// dBase (.dbf) through shapelib: a date, numeric or character field per column, as wide as the
// column or as its longest value, text in the Windows-1252 code page.
class DbfWriter final : public ExportWriter {
public:
    void write(const ExportTable& table, const ExportOptions& options,
               const std::filesystem::path& file) const override;
};

} // namespace tidemark::exporting
