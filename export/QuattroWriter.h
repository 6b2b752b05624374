#pragma once

#include "export/ExportWriter.h"

namespace tidemark::exporting {

// A Quattro Pro for DOS worksheet (.wq1).
class QuattroWriter final : public ExportWriter {
public:
    void write(const ExportTable& table, const ExportOptions& options,
               const std::filesystem::path& file) const override;
};

} // namespace tidemark::exporting
