/*
 * Renders a table as SYLK text and writes it atomically. The output starts with an ID record
 * naming the generator, a B record giving the bounds and one F;W width record per column. When
 * titles are on, title cells fill row 1. Then comes one C record per non-empty cell, with record
 * rows shifted down past the title row, and a closing E record.
 */
#include "export/SylkWriter.h"

#include "export/ExportCells.h"
#include "export/ExportProgress.h"
#include "platform/files/AtomicFile.h"

namespace tidemark::exporting {

namespace {

// A SYLK string runs to the end of its record, so ";" is doubled not to end the field.
void appendString(std::string& out, std::string_view text) {
    out += "K\"";
    appendOneLine(out, text, ';');
    out += '"';
}

// Starts a cell record with a 1-based row and column, so row 3, column 2 gives C;Y3;X2; before the
// value field.
void appendCell(std::string& out, std::size_t row, std::size_t column) {
    out += "C;Y";
    out += std::to_string(row);
    out += ";X";
    out += std::to_string(column);
    out += ';';
}

} // namespace

std::string SylkWriter::render(const ExportTable& table, const ExportOptions& options) {
    const std::size_t titleRows = options.AddTitle ? 1 : 0;
    std::string out;
    out.reserve(table.rows.size() * 220 + 512);
    // The ID record names the program that wrote the file.
    out += "ID;P";
    // Semicolons and line ends are dropped, as they would end the field or the record.
    for (const char c : validUtf8(options.KeyGenerator))
        if (c != ';' && c != '\r' && c != '\n')
            out += c;
    out += ";N;E\r\n";
    // Ten records with titles and four columns give B;Y11;X4.
    out += "B;Y" + std::to_string(table.rows.size() + titleRows) + ";X" +
           std::to_string(table.columns.size()) + "\r\n";
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        const std::string n = std::to_string(c + 1);
        out += "F;W" + n + " " + n + " " + std::to_string(table.columns[c].width) + "\r\n";
    }
    if (options.AddTitle) {
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            appendCell(out, 1, c + 1);
            appendString(out, validUtf8(table.columns[c].title));
            out += "\r\n";
        }
    }
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const ExportRow& row = table.rows[r];
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (isEmptyValue(row[c]))
                continue;
            // With titles on, the first record lands in row 2.
            appendCell(out, r + 1 + titleRows, c + 1);
            if (isIntegerValue(row[c])) {
                out += 'K';
                appendCellText(out, row[c], options.Formats);
            } else {
                appendString(out, utf8CellText(row[c], options.Formats));
            }
            out += "\r\n";
        }
        reportRowWritten(r + 1, table.rows.size());
    }
    out += "E\r\n";
    return out;
}

void SylkWriter::write(const ExportTable& table, const ExportOptions& options,
                       const std::filesystem::path& file) const {
    writeFileAtomically(file, render(table, options));
}

} // namespace tidemark::exporting
