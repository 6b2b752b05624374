/*
 * Renders a table as an SQL script and writes it atomically under the file's name. render() first
 * makes unique quoted column names. It then walks every row once to turn each cell into UTF-8 text
 * and widen each non-integer column to its longest text, since CREATE TABLE, which needs the
 * widths, comes before any INSERT. A second walk writes one INSERT per row from the stored texts
 * and reports progress after each. Lines end in CR LF.
 */
#include "export/SqlWriter.h"

#include "export/ExportCells.h"
#include "export/ExportProgress.h"
#include "export/TextEncoding.h"
#include "platform/files/AtomicFile.h"

#include <algorithm>
#include <set>

namespace tidemark::exporting {

namespace {

// Wraps the text in `quote` and doubles each quote inside it, so it's with a single quote gives
// 'it''s'.
std::string sqlQuoted(std::string_view text, char quote) {
    std::string out(1, quote);
    for (const char c : text) {
        if (c == '\0')
            continue; // no SQL text literal can hold NUL
        out += c;
        if (c == quote)
            out += quote;
    }
    out += quote;
    return out;
}

// The column names: the titles (the field names without titles), made unique, since a user may
// give two columns the same title.
std::vector<std::string> columnNames(const ExportTable& table, const ExportOptions& options) {
    std::vector<std::string> names;
    std::set<std::string> used;
    for (const ExportColumn& column : table.columns) {
        std::string base =
            validUtf8(options.AddTitle && !column.title.empty() ? column.title : column.field);
        std::string name = base;
        // Tries suffixes from _2 upward until one is unused, so three columns titled Depth become
        // Depth, Depth_2 and Depth_3.
        for (int n = 2; used.contains(name); ++n)
            name = base + "_" + std::to_string(n);
        used.insert(name);
        names.push_back(sqlQuoted(name, '"'));
    }
    return names;
}

} // namespace

std::string SqlWriter::render(const ExportTable& table, const ExportOptions& options,
                              const std::string& tableName) {
    const std::vector<std::string> names = columnNames(table, options);
    // Text columns are made wide enough for their longest value, so no database cuts one short.
    std::vector<std::size_t> widths;
    for (const ExportColumn& column : table.columns)
        widths.push_back(static_cast<std::size_t>(std::max(column.width, 1)));
    std::vector<std::vector<std::string>> texts;
    texts.reserve(table.rows.size());
    for (const ExportRow& row : table.rows) {
        std::vector<std::string>& cells = texts.emplace_back();
        // Cells past the last column are dropped.
        for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c) {
            cells.push_back(utf8CellText(row[c], options.Formats));
            if (table.columns[c].kind != ColumnKind::Integer)
                widths[c] = std::max(widths[c], characterCount(cells.back()));
        }
    }
    const std::string target = sqlQuoted(validUtf8(tableName), '"');
    std::string out = "-- " + validUtf8(options.KeyGenerator) + "\r\n";
    out += "CREATE TABLE " + target + " (";
    std::string columnList;
    for (std::size_t c = 0; c < names.size(); ++c) {
        out += c > 0 ? ",\r\n  " : "\r\n  ";
        out += names[c];
        out += table.columns[c].kind == ColumnKind::Integer
                   ? " INTEGER"
                   : " VARCHAR(" + std::to_string(widths[c]) + ")";
        columnList += (c > 0 ? ", " : "") + names[c];
    }
    out += "\r\n);\r\n";
    const std::string insert = "INSERT INTO " + target + " (" + columnList + ") VALUES (";
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        out += insert;
        const ExportRow& row = table.rows[r];
        for (std::size_t c = 0; c < texts[r].size(); ++c) {
            if (c > 0)
                out += ", ";
            // An empty value is NULL whatever the column's kind; integer values go unquoted, and
            // every other value is written as a single-quoted literal.
            if (isEmptyValue(row[c]))
                out += "NULL";
            else if (isIntegerValue(row[c]))
                out += texts[r][c];
            else
                out += sqlQuoted(texts[r][c], '\'');
        }
        out += ");\r\n";
        reportRowWritten(r + 1, table.rows.size());
    }
    return out;
}

// The table takes the file's stem, so tides.sql makes the table "tides".
void SqlWriter::write(const ExportTable& table, const ExportOptions& options,
                      const std::filesystem::path& file) const {
    writeFileAtomically(file, render(table, options, file.stem().string()));
}

} // namespace tidemark::exporting
