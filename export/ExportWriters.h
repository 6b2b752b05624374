#pragma once

#include "export/ExportWriter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Which writer writes which format. The text-family writers are built in; the other writers
// (office and database formats, the clipboard, PDF) come from writer sources that their libraries
// add at start-up, so this library needs none of them.
namespace tidemark::exporting {

// The formats in the order the wizard offers them.
const std::vector<ExportFormat>& offeredFormats();

// The format's name as the wizard lists it: "Paradox", "dBase", "Text", ...
std::string formatName(ExportFormat format);

// Delimited text, HTML, XML, SQL, SYLK, DIF, LDIF and RTF; nullptr for any other format.
std::unique_ptr<ExportWriter> makeTextFamilyWriter(ExportFormat format);

// A source answers nullptr for the formats it does not write.
using WriterSource = std::function<std::unique_ptr<ExportWriter>(ExportFormat)>;
void addWriterSource(WriterSource source);

// The writer of `format`: the text family first, then the sources in the order added; nullptr
// when no writer is available for the format.
std::unique_ptr<ExportWriter> makeWriter(ExportFormat format);

// "The <name> format is not available.", the wizard's message for a format without a writer.
std::string notAvailableMessage(ExportFormat format);

} // namespace tidemark::exporting
