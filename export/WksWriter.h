#pragma once

#include "export/ExportWriter.h"

namespace tidemark::exporting {

// A Lotus 1-2-3 release 2 worksheet (.wk1).
class WksWriter final : public ExportWriter {
public:
    void write(const ExportTable& table, const ExportOptions& options,
               const std::filesystem::path& file) const override;
};

} // namespace tidemark::exporting
