/*
 * Keeps one compile-time table of every export format with its name, file extension, destination
 * and writer factory. Lookups index that table directly by the format's enum value, and a
 * static_assert proves at compile time that entry i holds value i. Listing the formats, finding
 * one format's entry and making its writer all read the same table.
 */
#include "exportwizard/ExportFormats.h"

#include "export/AccessWriter.h"
#include "export/DbfWriter.h"
#include "export/DelimitedTextWriter.h"
#include "export/DifWriter.h"
#include "export/DocxWriter.h"
#include "export/HtmlWriter.h"
#include "export/LdifWriter.h"
#include "export/ParadoxWriter.h"
#include "export/QuattroWriter.h"
#include "export/RtfWriter.h"
#include "export/SavWriter.h"
#include "export/SqlWriter.h"
#include "export/SylkWriter.h"
#include "export/WksWriter.h"
#include "export/XlsWriter.h"
#include "export/XlsxWriter.h"
#include "export/XmlWriter.h"
#include "exportwizard/ClipboardWriter.h"
#include "exportwizard/PdfWriter.h"

#include <array>
#include <cstddef>

namespace tidemark {

namespace {

using exporting::ExportFormat;
using exporting::makeWriterOf;
namespace writers = exporting;

constexpr FormatKind kFile = FormatKind::file;

// Entries must stay in the order of ExportFormat's values; an entry placed anywhere else stops
// compilation. Clipboard is the only entry with the clipboard kind and an empty extension.
constexpr std::array kFormats = {
    FormatEntry{ExportFormat::Paradox, "Paradox", "db", kFile,
                &makeWriterOf<writers::ParadoxWriter>},
    FormatEntry{ExportFormat::dBase, "dBase", "dbf", kFile, &makeWriterOf<writers::DbfWriter>},
    FormatEntry{ExportFormat::Text, "Text", "txt", kFile,
                &makeWriterOf<writers::DelimitedTextWriter>},
    FormatEntry{ExportFormat::HTML, "HTML", "html", kFile, &makeWriterOf<writers::HtmlWriter>},
    FormatEntry{ExportFormat::XLS, "XLS", "xls", kFile, &makeWriterOf<writers::XlsWriter>},
    FormatEntry{ExportFormat::Excel, "Excel", "xlsx", kFile, &makeWriterOf<writers::XlsxWriter>},
    FormatEntry{ExportFormat::Word, "Word", "docx", kFile, &makeWriterOf<writers::DocxWriter>},
    FormatEntry{ExportFormat::SYLK, "SYLK", "slk", kFile, &makeWriterOf<writers::SylkWriter>},
    FormatEntry{ExportFormat::DIF, "DIF", "dif", kFile, &makeWriterOf<writers::DifWriter>},
    FormatEntry{ExportFormat::WKS, "WKS", "wk1", kFile, &makeWriterOf<writers::WksWriter>},
    FormatEntry{ExportFormat::Quattro, "Quattro", "wq1", kFile,
                &makeWriterOf<writers::QuattroWriter>},
    FormatEntry{ExportFormat::SQL, "SQL", "sql", kFile, &makeWriterOf<writers::SqlWriter>},
    FormatEntry{ExportFormat::XML, "XML", "xml", kFile, &makeWriterOf<writers::XmlWriter>},
    FormatEntry{ExportFormat::Access, "Access", "mdb", kFile, &makeWriterOf<writers::AccessWriter>},
    FormatEntry{ExportFormat::Clipboard, "Clipboard", "", FormatKind::clipboard,
                &makeWriterOf<ClipboardWriter>},
    FormatEntry{ExportFormat::RTF, "RTF", "rtf", kFile, &makeWriterOf<writers::RtfWriter>},
    FormatEntry{ExportFormat::SPSS, "SPSS", "sav", kFile, &makeWriterOf<writers::SavWriter>},
    FormatEntry{ExportFormat::PDF, "PDF", "pdf", kFile, &makeWriterOf<PdfWriter>},
    FormatEntry{ExportFormat::LDIF, "LDIF", "ldif", kFile, &makeWriterOf<writers::LdifWriter>},
};

// The table is in the order of the formats' values, so a format's entry is found by its value.
constexpr bool inFormatOrder() {
    // Checks each entry against its position, e.g. Paradox must be value 0 and LDIF the last
    // value.
    for (std::size_t i = 0; i < kFormats.size(); ++i)
        if (static_cast<std::size_t>(kFormats[i].format) != i)
            return false;
    return true;
}
// Runs at compile time, so a misordered table never builds.
static_assert(inFormatOrder());

} // namespace

std::span<const FormatEntry> exportFormats() {
    return kFormats;
}

const FormatEntry& formatEntry(ExportFormat format) {
    // at() throws std::out_of_range for a value beyond the last entry instead of reading past the
    // array.
    return kFormats.at(static_cast<std::size_t>(format));
}

std::unique_ptr<exporting::ExportWriter> makeWriter(ExportFormat format) {
    // Each call makes a new writer, owned by the caller.
    return formatEntry(format).makeWriter();
}

} // namespace tidemark
