#pragma once

#include "export/TextFileWriter.h"

namespace tidemark::exporting {

// A symbolic link (SYLK) spreadsheet: one C record per cell, texts as quoted strings, integers as
// numbers.
class SylkWriter final : public TextFileWriter<SylkWriter> {
public:
    // The file's bytes, for write() and for tests and benchmarks that need no file.
    static std::string render(const ExportTable& table, const ExportOptions& options);
};

} // namespace tidemark::exporting
