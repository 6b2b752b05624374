#pragma once

#include "export/ExportWriter.h"

namespace tidemark::exporting {

// A Paradox table (.db) through pxlib: a date, long integer or alpha field per column, alpha
// fields as wide as the column or its longest value, text in the Windows-1252 code page.
class ParadoxWriter final : public ExportWriter {
public:
    void write(const ExportTable& table, const ExportOptions& options,
               const std::filesystem::path& file) const override;
};

} // namespace tidemark::exporting
