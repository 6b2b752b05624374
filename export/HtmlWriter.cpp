/*
 * Builds the whole HTML page as one string in the static render, and write only hands that string
 * to writeFileAtomically. No file is touched until every row has been rendered.
 */
#include "export/HtmlWriter.h"

#include "export/ExportCells.h"
#include "export/ExportProgress.h"
#include "export/MarkupEscape.h"
#include "platform/files/AtomicFile.h"

namespace tidemark::exporting {

std::string HtmlWriter::render(const ExportTable& table, const ExportOptions& options) {
    std::string out;
    // A rough guess of 260 bytes a row plus 1 KiB of fixed markup, to cut reallocations; the
    // string still grows if rows are longer.
    out.reserve(table.rows.size() * 260 + 1024);
    const std::string generator = escapeMarkup(validUtf8(options.KeyGenerator));
    out += "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"UTF-8\">\r\n"
           "<meta name=\"generator\" content=\"";
    out += generator;
    out += "\">\r\n<title>";
    out += generator;
    out += "</title>\r\n<style>\r\n"
           "table { border-collapse: collapse; }\r\n"
           "th, td { border: 1px solid #808080; padding: 2px 4px; }\r\n"
           "th { text-align: center; font-weight: bold; }\r\n"
           "</style>\r\n</head>\r\n<body>\r\n<table>\r\n";
    if (options.AddTitle) {
        out += "<thead>\r\n<tr>";
        for (const ExportColumn& column : table.columns) {
            out += "<th>";
            out += escapeMarkup(validUtf8(column.title));
            out += "</th>";
        }
        out += "</tr>\r\n</thead>\r\n";
    }
    out += "<tbody>\r\n";
    std::size_t written = 0;
    for (const ExportRow& row : table.rows) {
        out += "<tr>";
        for (std::size_t c = 0; c < row.size(); ++c) {
            // Cells beyond the column list, in a row longer than it, get a plain td rather than
            // reading past the columns.
            const bool right = c < table.columns.size() && table.columns[c].rightAligned;
            out += right ? "<td align=\"right\">" : "<td>";
            appendEscapedMarkup(out, utf8CellText(row[c], options.Formats));
            out += "</td>";
        }
        out += "</tr>\r\n";
        // Reports the running count against the total after each row, from 1 of 500 up to 500 of
        // 500.
        reportRowWritten(++written, table.rows.size());
    }
    out += "</tbody>\r\n</table>\r\n</body>\r\n</html>\r\n";
    return out;
}

void HtmlWriter::write(const ExportTable& table, const ExportOptions& options,
                       const std::filesystem::path& file) const {
    writeFileAtomically(file, render(table, options));
}

} // namespace tidemark::exporting
