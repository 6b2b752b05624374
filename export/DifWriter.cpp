/*
 * Renders a DIF file in one string: four header sections (the table with the key generator,
 * vectors as columns, tuples as records, data), then one tuple per record opened by BOT, and EOD
 * at the end, every line ending CRLF. The result is then written atomically.
 */
#include "export/DifWriter.h"

#include "export/ExportCells.h"
#include "export/ExportProgress.h"
#include "platform/files/AtomicFile.h"

namespace tidemark::exporting {

namespace {

// A DIF string sits on a line of its own in double quotes, inner quotes doubled.
void appendString(std::string& out, std::string_view text) {
    out += "1,0\r\n\"";
    appendOneLine(out, text, '"');
    out += "\"\r\n";
}

// Each header section takes three lines: the topic, 0 and a number, and a quoted string that is
// not escaped.
void appendHeader(std::string& out, std::string_view topic, std::size_t number,
                  std::string_view text) {
    out += topic;
    out += "\r\n0,";
    out += std::to_string(number);
    out += "\r\n\"";
    out += text;
    out += "\"\r\n";
}

} // namespace

std::string DifWriter::render(const ExportTable& table, const ExportOptions& options) {
    // The title row counts as a tuple: 10 rows with titles give 11.
    const std::size_t tuples = table.rows.size() + (options.AddTitle ? 1 : 0);
    std::string generator;
    // Quotes and line breaks are dropped, since appendHeader puts this text between quotes on one
    // line without escaping it.
    for (const char c : validUtf8(options.KeyGenerator))
        if (c != '"' && c != '\r' && c != '\n')
            generator += c;
    std::string out;
    out.reserve(table.rows.size() * 240 + 512);
    appendHeader(out, "TABLE", 1, generator);
    appendHeader(out, "VECTORS", table.columns.size(), "");
    appendHeader(out, "TUPLES", tuples, "");
    appendHeader(out, "DATA", 0, "");
    if (options.AddTitle) {
        out += "-1,0\r\nBOT\r\n";
        for (const ExportColumn& column : table.columns)
            appendString(out, validUtf8(column.title));
    }
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        out += "-1,0\r\nBOT\r\n";
        for (const ExportValue& value : table.rows[r]) {
            // Integers become numeric values (type 0, the text, then V); every other value is
            // written as a quoted string.
            if (isIntegerValue(value)) {
                out += "0,";
                appendCellText(out, value, options.Formats);
                out += "\r\nV\r\n";
            } else {
                appendString(out, utf8CellText(value, options.Formats));
            }
        }
        reportRowWritten(r + 1, table.rows.size());
    }
    out += "-1,0\r\nEOD\r\n";
    return out;
}

void DifWriter::write(const ExportTable& table, const ExportOptions& options,
                      const std::filesystem::path& file) const {
    writeFileAtomically(file, render(table, options));
}

} // namespace tidemark::exporting
