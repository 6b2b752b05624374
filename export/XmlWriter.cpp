/*
 * Renders the whole table as one UTF-8 XML string in memory and then writes that string to the
 * file in a single atomic step. Each column's field name is turned into an element name once, and
 * that list serves both the column list and every record. Each record becomes one element with a
 * child per cell holding the cell's escaped text. Titles appear, as attributes, only when the
 * options ask for them, and progress is reported after each record.
 */
#include "export/XmlWriter.h"

#include "export/ExportCells.h"
#include "export/ExportProgress.h"
#include "export/MarkupEscape.h"
#include "platform/files/AtomicFile.h"

namespace tidemark::exporting {

namespace {

// Gives the value of a column's type attribute; Text, and any value no case matches, falls through
// to "text".
const char* kindName(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Date:
        return "date";
    case ColumnKind::Integer:
        return "integer";
    case ColumnKind::Text:
        break;
    }
    return "text";
}

// Field names of the staging table are letters, digits and "_" and never start with a digit, so
// they are XML names; anything else becomes "_".
std::string elementName(std::string_view field) {
    std::string name;
    for (const char c : field) {
        // Only ASCII letters and "_" count as letters, so each byte of a multi-byte UTF-8
        // character becomes its own "_".
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        // A digit is kept only after the first character, e.g. "2nd" gives "_nd"; each input byte
        // yields exactly one output byte.
        name += letter || (digit && !name.empty()) ? c : '_';
    }
    // An empty field would give an empty element name, so it becomes "_".
    return name.empty() ? "_" : name;
}

} // namespace

std::string XmlWriter::render(const ExportTable& table, const ExportOptions& options) {
    std::vector<std::string> names;
    for (const ExportColumn& column : table.columns)
        names.push_back(elementName(column.field));
    std::string out;
    out.reserve(table.rows.size() * 300 + 1024);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Export generator=\"";
    out += escapeMarkup(validUtf8(options.KeyGenerator));
    out += "\">\r\n<Columns>\r\n";
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        const ExportColumn& column = table.columns[c];
        // Field names need no escaping here, since elementName leaves only letters, digits and
        // "_".
        out += "<Column field=\"" + names[c] + "\" type=\"" + kindName(column.kind) +
               "\" width=\"" + std::to_string(column.width) + "\"";
        if (options.AddTitle)
            out += " title=\"" + escapeMarkup(validUtf8(column.title)) + "\"";
        out += "/>\r\n";
    }
    out += "</Columns>\r\n<Records>\r\n";
    std::size_t written = 0;
    for (const ExportRow& row : table.rows) {
        out += "<Record>";
        // Bounded by both the row and the column count: extra cells are dropped, and a short row
        // gives a record with fewer children.
        for (std::size_t c = 0; c < row.size() && c < names.size(); ++c) {
            out += '<';
            out += names[c];
            out += '>';
            // The cell's text follows the date and number layouts in the options, then is escaped
            // as element content.
            appendEscapedMarkup(out, utf8CellText(row[c], options.Formats));
            out += "</";
            out += names[c];
            out += '>';
        }
        out += "</Record>\r\n";
        reportRowWritten(++written, table.rows.size());
    }
    out += "</Records>\r\n</Export>\r\n";
    return out;
}

void XmlWriter::write(const ExportTable& table, const ExportOptions& options,
                      const std::filesystem::path& file) const {
    writeFileAtomically(file, render(table, options));
}

} // namespace tidemark::exporting
