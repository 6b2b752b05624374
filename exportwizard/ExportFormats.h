#pragma once

#include "export/ExportWriter.h"

#include <memory>
#include <span>
#include <string_view>

namespace tidemark {

// Where a format's writer puts the rows: into a file the user names, or onto the clipboard.
enum class FormatKind { file, clipboard };

// One format the wizard offers: its name as the wizard lists it and specifications name it, the
// extension of its files without the dot (empty for the clipboard), where it writes to, and how
// its writer is made.
struct FormatEntry {
    exporting::ExportFormat format;
    std::string_view name;
    std::string_view extension;
    FormatKind kind;
    exporting::WriterFactory makeWriter;
};

// Every format, in the order the wizard offers them.
std::span<const FormatEntry> exportFormats();

// The entry of `format`.
const FormatEntry& formatEntry(exporting::ExportFormat format);

// The writer of `format`.
std::unique_ptr<exporting::ExportWriter> makeWriter(exporting::ExportFormat format);

} // namespace tidemark
