#pragma once

#include "export/TextFileWriter.h"

namespace tidemark::exporting {

// Delimited text in UTF-8: the titles first, fields joined by the separator, each record ended by
// the record separator. With a text qualifier every field is enclosed in it (inner qualifiers
// doubled); without one, only a field that holds the separator, a line break or starts with a
// double quote is enclosed in double quotes, so that no value can split a record.
class DelimitedTextWriter final : public TextFileWriter<DelimitedTextWriter> {
public:
    // The file's bytes, for write() and for tests and benchmarks that need no file.
    static std::string render(const ExportTable& table, const ExportOptions& options);
};

} // namespace tidemark::exporting
