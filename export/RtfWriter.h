#pragma once

#include "export/ExportWriter.h"

namespace tidemark::exporting {

// A rich text document holding one table: titles centred and bold, numbers right-aligned, text
// outside ASCII as Unicode escapes.
class RtfWriter final : public ExportWriter {
public:
    void write(const ExportTable& table, const ExportOptions& options,
               const std::filesystem::path& file) const override;
    // The file's bytes, for write() and for tests and benchmarks that need no file.
    static std::string render(const ExportTable& table, const ExportOptions& options);
};

} // namespace tidemark::exporting
