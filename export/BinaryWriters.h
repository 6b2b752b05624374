#pragma once

#include "export/ExportWriter.h"

#include <memory>

namespace tidemark::exporting {

// The writer for the spreadsheet, word-processor, database and statistics formats (Paradox,
// dBase, XLS, Excel, Word, WKS, Quattro, Access, SPSS); null for any other format.
std::unique_ptr<ExportWriter> makeBinaryWriter(ExportFormat format);

} // namespace tidemark::exporting
