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
    // The file name extension without its dot, e.g. "xlsx"; empty for the clipboard.
    virtual std::string extension() const = 0;
    virtual void write(const ExportTable& table, const ExportOptions& options,
                       const std::filesystem::path& file) const = 0;
};

} // namespace tidemark::exporting
