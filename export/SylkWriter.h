#pragma once

#include "export/ExportWriter.h"

namespace tidemark::exporting {

// A symbolic link (SYLK) spreadsheet: one C record per cell, texts as quoted strings, integers as
// numbers.
class SylkWriter final : public ExportWriter {
public:
    void write(const ExportTable& table, const ExportOptions& options,
               const std::filesystem::path& file) const override;
    // The file's bytes, for write() and for tests and benchmarks that need no file.
    static std::string render(const ExportTable& table, const ExportOptions& options);
};

} // namespace tidemark::exporting
