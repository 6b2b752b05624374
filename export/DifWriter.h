#pragma once

#include "export/ExportWriter.h"

namespace tidemark::exporting {

// A data interchange format (DIF) file: the titles as the first tuple, texts as strings, integers
// as numeric values.
class DifWriter final : public ExportWriter {
public:
    void write(const ExportTable& table, const ExportOptions& options,
               const std::filesystem::path& file) const override;
    // The file's bytes, for write() and for tests and benchmarks that need no file.
    static std::string render(const ExportTable& table, const ExportOptions& options);
};

} // namespace tidemark::exporting
