/*
 * Builds tab-separated text and puts it on the system clipboard as one string, ignoring the file
 * path. A title line comes first when the options ask for titles. Every line, the last included,
 * ends with the options' record separator.
 */
#include "exportwizard/ClipboardWriter.h"

#include "dialogs/QtText.h"
#include "export/ExportCells.h"
#include "export/ExportProgress.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tidemark {

namespace {

void appendField(std::string& out, std::string_view text) {
    for (const char c : text)
        out += c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
}

} // namespace

std::string ClipboardWriter::render(const exporting::ExportTable& table,
                                    const exporting::ExportOptions& options) {
    std::string out;
    if (options.AddTitle) {
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            if (c > 0)
                out += '\t';
            appendField(out, exporting::validUtf8(table.columns[c].title));
        }
        out += options.RecordSeparator;
    }
    std::size_t written = 0;
    for (const exporting::ExportRow& row : table.rows) {
        // The cell count comes from the row itself, not from the column list.
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0)
                out += '\t';
            appendField(out, exporting::utf8CellText(row[c], options.Formats));
        }
        out += options.RecordSeparator;
        exporting::reportRowWritten(++written, table.rows.size());
    }
    return out;
}

void ClipboardWriter::write(const exporting::ExportTable& table,
                            const exporting::ExportOptions& options,
                            const std::filesystem::path&) const {
    // Replaces the clipboard's text with the rendered string after converting it to a Qt string.
    QGuiApplication::clipboard()->setText(qtext(render(table, options)));
}

} // namespace tidemark
