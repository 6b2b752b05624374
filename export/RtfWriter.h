#pragma once

#include "export/TextFileWriter.h"

namespace tidemark::exporting {

// A rich text document holding one table: titles centred and bold, numbers right-aligned, text
// outside ASCII as Unicode escapes.
class RtfWriter final : public TextFileWriter<RtfWriter> {
public:
    // The file's bytes, for write() and for tests and benchmarks that need no file.
    static std::string render(const ExportTable& table, const ExportOptions& options);
};

} // namespace tidemark::exporting
