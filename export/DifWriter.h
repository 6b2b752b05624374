#pragma once

#include "export/TextFileWriter.h"

namespace tidemark::exporting {

// A data interchange format (DIF) file: the titles as the first tuple, texts as strings, integers
// as numeric values.
class DifWriter final : public TextFileWriter<DifWriter> {
public:
    // The file's bytes, for write() and for tests and benchmarks that need no file.
    static std::string render(const ExportTable& table, const ExportOptions& options);
};

} // namespace tidemark::exporting
