#pragma once

#include "export/TextFileWriter.h"

namespace tidemark::exporting {

// An LDIF file: one entry per record with one attribute per field, named after the column's title;
// values that are not plain ASCII (or would be misread) are base64-encoded.
class LdifWriter final : public TextFileWriter<LdifWriter> {
public:
    // The file's bytes, for write() and for tests and benchmarks that need no file.
    static std::string render(const ExportTable& table, const ExportOptions& options);
};

} // namespace tidemark::exporting
