#pragma once

#include "export/TextFileWriter.h"

namespace tidemark::exporting {

// An XML document in UTF-8: the columns with field name and title, then one element per record with
// one child element per field.
class XmlWriter final : public TextFileWriter<XmlWriter> {
public:
    // The file's bytes, for write() and for tests and benchmarks that need no file.
    static std::string render(const ExportTable& table, const ExportOptions& options);
};

} // namespace tidemark::exporting
