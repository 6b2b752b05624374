/*
 * Renders a table as delimited text into one string and then writes it atomically: an optional
 * title record, then one record per row, each field's text appended first and enclosed afterwards
 * when the options or its contents call for it. Progress is reported after every row.
 */
#include "export/DelimitedTextWriter.h"

#include "engine/text/Text.h"
#include "export/ExportCells.h"
#include "export/ExportProgress.h"
#include "platform/files/AtomicFile.h"

namespace tidemark::exporting {

namespace {

bool needsQuotes(std::string_view field, std::string_view separator) {
    // An empty separator is skipped: finding it would always succeed and quote every field.
    return (!separator.empty() && field.find(separator) != std::string_view::npos) ||
           field.find_first_of("\r\n") != std::string_view::npos ||
           (!field.empty() && field.front() == '"');
}

void enclose(std::string& out, std::size_t start, std::string_view qualifier) {
    // The field is copied out before the string is cut back, so the doubled text can be appended
    // in its place: with a double-quote qualifier, a"b becomes "a""b".
    const std::string field = out.substr(start);
    out.resize(start);
    out += qualifier;
    out += text::replaceEvery(field, qualifier, std::string(qualifier) + std::string(qualifier));
    out += qualifier;
}

// The field's text has just been appended from `start` on; it is enclosed where needed.
void qualifyField(std::string& out, std::size_t start, const ExportOptions& options) {
    if (!options.TextQualifier.empty())
        enclose(out, start, options.TextQualifier);
    else if (needsQuotes(std::string_view(out).substr(start), options.Separator))
        enclose(out, start, "\"");
}

} // namespace

std::string DelimitedTextWriter::render(const ExportTable& table, const ExportOptions& options) {
    std::string out;
    // A capacity guess of 160 bytes a row; longer output just grows the string.
    out.reserve(table.rows.size() * 160 + 256);
    if (options.AddTitle) {
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            if (c > 0)
                out += options.Separator;
            const std::size_t start = out.size();
            out += validUtf8(table.columns[c].title);
            qualifyField(out, start, options);
        }
        out += options.RecordSeparator;
    }
    std::size_t written = 0;
    for (const ExportRow& row : table.rows) {
        // Loops over the row's own cells, so the field count follows the row rather than the
        // columns.
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0)
                out += options.Separator;
            const std::size_t start = out.size();
            appendUtf8CellText(out, row[c], options.Formats);
            qualifyField(out, start, options);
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
