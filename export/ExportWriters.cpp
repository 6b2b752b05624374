/*
 * Maps each ExportFormat to its display name and to a writer. makeWriter tries the built-in
 * text-family switch first, then each WriterSource in the order addWriterSource received them, and
 * returns the first non-null writer. The list of sources is the only state shared between calls,
 * so a source must be added before writers of its formats are asked for.
 */
#include "export/ExportWriters.h"

#include "export/DelimitedTextWriter.h"
#include "export/DifWriter.h"
#include "export/HtmlWriter.h"
#include "export/LdifWriter.h"
#include "export/RtfWriter.h"
#include "export/SqlWriter.h"
#include "export/SylkWriter.h"
#include "export/XmlWriter.h"

namespace tidemark::exporting {

namespace {

// A function-local static built on first use, so a source added during another library's static
// initialisation finds the list already constructed, whatever order the libraries start in.
std::vector<WriterSource>& sources() {
    static std::vector<WriterSource> list;
    return list;
}

} // namespace

const std::vector<ExportFormat>& offeredFormats() {
    using F = ExportFormat;
    // Every enumerator of ExportFormat, in the order the enum declares them.
    static const std::vector<ExportFormat> formats = {
        F::Paradox,   F::dBase, F::Text, F::HTML,    F::XLS, F::Excel, F::Word,
        F::SYLK,      F::DIF,   F::WKS,  F::Quattro, F::SQL, F::XML,   F::Access,
        F::Clipboard, F::RTF,   F::SPSS, F::PDF,     F::LDIF};
    return formats;
}

std::string formatName(ExportFormat format) {
    switch (format) {
    case ExportFormat::Paradox:
        return "Paradox";
    case ExportFormat::dBase:
        return "dBase";
    case ExportFormat::Text:
        return "Text";
    case ExportFormat::HTML:
        return "HTML";
    case ExportFormat::XLS:
        return "XLS";
    case ExportFormat::Excel:
        return "Excel";
    case ExportFormat::Word:
        return "Word";
    case ExportFormat::SYLK:
        return "SYLK";
    case ExportFormat::DIF:
        return "DIF";
    case ExportFormat::WKS:
        return "WKS";
    case ExportFormat::Quattro:
        return "Quattro";
    case ExportFormat::SQL:
        return "SQL";
    case ExportFormat::XML:
        return "XML";
    case ExportFormat::Access:
        return "Access";
    case ExportFormat::Clipboard:
        return "Clipboard";
    case ExportFormat::RTF:
        return "RTF";
    case ExportFormat::SPSS:
        return "SPSS";
    case ExportFormat::PDF:
        return "PDF";
    case ExportFormat::LDIF:
        return "LDIF";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return "?";
}

std::unique_ptr<ExportWriter> makeTextFamilyWriter(ExportFormat format) {
    switch (format) {
    case ExportFormat::Text:
        return std::make_unique<DelimitedTextWriter>();
    case ExportFormat::HTML:
        return std::make_unique<HtmlWriter>();
    case ExportFormat::XML:
        return std::make_unique<XmlWriter>();
    case ExportFormat::SQL:
        return std::make_unique<SqlWriter>();
    case ExportFormat::SYLK:
        return std::make_unique<SylkWriter>();
    case ExportFormat::DIF:
        return std::make_unique<DifWriter>();
    case ExportFormat::LDIF:
        return std::make_unique<LdifWriter>();
    case ExportFormat::RTF:
        return std::make_unique<RtfWriter>();
    default:
        // Paradox, dBase, XLS, Excel, Word, WKS, Quattro, Access, Clipboard, SPSS and PDF end up
        // here, so makeWriter goes on to the sources.
        return nullptr;
    }
}

void addWriterSource(WriterSource source) {
    sources().push_back(std::move(source));
}

std::unique_ptr<ExportWriter> makeWriter(ExportFormat format) {
    // Built-in writers win: a source that also answers for HTML is never consulted for it.
    if (auto writer = makeTextFamilyWriter(format))
        return writer;
    for (const WriterSource& source : sources())
        if (auto writer = source(format))
            return writer;
    return nullptr;
}

std::string notAvailableMessage(ExportFormat format) {
    // For PDF this gives "The PDF format is not available."
    return "The " + formatName(format) + " format is not available.";
}

} // namespace tidemark::exporting
