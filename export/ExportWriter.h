#pragma once

#include "export/ExportOptions.h"
#include "export/ExportTable.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tidemark::exporting {

// The formats the wizard offers, in the order it lists them.
enum class ExportFormat {
    Paradox,
    dBase,
    Text,
    HTML,
    XLS,
    Excel,
    Word,
    SYLK,
    DIF,
    WKS,
    Quattro,
    SQL,
    XML,
    Access,
    Clipboard,
    RTF,
    SPSS,
    PDF,
    LDIF
};

// One file format. write() either leaves a complete file under `file` or raises a
// tidemark::Exception with a message for the user and leaves whatever was there before.
class ExportWriter {
public:
    virtual ~ExportWriter() = default;
    virtual void write(const ExportTable& table, const ExportOptions& options,
                       const std::filesystem::path& file) const = 0;
};

// Makes the writer of one format; the wizard's format table holds one for each format.
using WriterFactory = std::unique_ptr<ExportWriter> (*)();

template <class Writer> std::unique_ptr<ExportWriter> makeWriterOf() {
    return std::make_unique<Writer>();
}

} // namespace tidemark::exporting
