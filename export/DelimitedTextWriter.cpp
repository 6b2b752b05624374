#include "export/DelimitedTextWriter.h"

#include "engine/text/Text.h"
#include "export/ExportCells.h"
#include "export/ExportProgress.h"
#include "platform/AtomicFile.h"

namespace tidemark::exporting {

namespace {

bool needsQuotes(std::string_view field, std::string_view separator) {
    return (!separator.empty() && field.find(separator) != std::string_view::npos) ||
           field.find_first_of("\r\n") != std::string_view::npos ||
           (!field.empty() && field.front() == '"');
}

void appendField(std::string& out, std::string_view field, const ExportOptions& options) {
    const std::string_view qualifier =
        !options.TextQualifier.empty()          ? std::string_view(options.TextQualifier)
        : needsQuotes(field, options.Separator) ? std::string_view("\"")
                                                : std::string_view();
    if (qualifier.empty()) {
        out += field;
        return;
    }
    const std::string doubled = std::string(qualifier) + std::string(qualifier);
    out += qualifier;
    out += text::replaceEvery(field, qualifier, doubled);
    out += qualifier;
}

} // namespace

std::string DelimitedTextWriter::render(const ExportTable& table, const ExportOptions& options) {
    std::string out;
    out.reserve(table.rows.size() * 160 + 256);
    if (options.AddTitle) {
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            if (c > 0)
                out += options.Separator;
            appendField(out, validUtf8(table.columns[c].title), options);
        }
        out += options.RecordSeparator;
    }
    std::size_t written = 0;
    for (const ExportRow& row : table.rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0)
                out += options.Separator;
            appendField(out, utf8CellText(row[c], options.Formats), options);
        }
        out += options.RecordSeparator;
        reportRowWritten(++written, table.rows.size());
    }
    return out;
}

void DelimitedTextWriter::write(const ExportTable& table, const ExportOptions& options,
                                const std::filesystem::path& file) const {
    writeFileAtomically(file, render(table, options));
}

} // namespace tidemark::exporting
