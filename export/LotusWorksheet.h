#pragma once

#include "export/ExportOptions.h"
#include "export/ExportTable.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace tidemark::exporting {

// The record-based worksheet that Lotus 1-2-3 release 2 (.wk1) and Quattro Pro for DOS (.wq1)
// share; they differ in the version their first record names. Titles are centred labels,
// numbers and dates are number cells, dates in the international date format.
struct LotusFlavour {
    std::string formatName;    // for messages
    std::uint16_t fileVersion; // in the beginning-of-file record
    // Quattro Pro puts the label's length after its alignment prefix; Lotus ends it with a NUL.
    bool countedLabels;
};

void writeLotusWorksheet(const LotusFlavour& flavour, const ExportTable& table,
                         const ExportOptions& options, const std::filesystem::path& file);

} // namespace tidemark::exporting
