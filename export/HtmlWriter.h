#pragma once

#include "export/TextFileWriter.h"

namespace tidemark::exporting {

// An HTML page in UTF-8 holding one table: the titles as header cells, numbers right-aligned, every
// value escaped so it reads back exactly as exported.
class HtmlWriter final : public TextFileWriter<HtmlWriter> {
public:
    // The file's bytes, for write() and for tests and benchmarks that need no file.
    static std::string render(const ExportTable& table, const ExportOptions& options);
};

} // namespace tidemark::exporting
