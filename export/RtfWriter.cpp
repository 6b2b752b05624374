/*
 * Builds a whole RTF document in a string, then writes it to the file in one atomic step. render
 * first lays out the cell boundaries shared by every row. It then emits the header with font,
 * generator text and landscape page setup, an optional bold title row, and one table row per data
 * row, reporting progress after each. appendRtfText turns UTF-8 into RTF text and passes non-ASCII
 * code points to appendUnicode as signed 16-bit escapes.
 */
#include "export/RtfWriter.h"

#include "export/ExportCells.h"
#include "export/ExportProgress.h"
#include "platform/files/AtomicFile.h"

#include <numeric>

namespace tidemark::exporting {

namespace {

// Landscape letter with half-inch margins, in twips.
constexpr int pageWidth = 15840;
constexpr int pageHeight = 12240;
constexpr int margin = 720;

void appendUnicode(std::string& out, unsigned codePoint) {
    const auto unit = [&](unsigned value) {
        out += "\\u";
        out += std::to_string(static_cast<int>(static_cast<std::int16_t>(value)));
        out += '?';
    };
    if (codePoint > 0xFFFF) {
        codePoint -= 0x10000;
        unit(0xD800 + (codePoint >> 10));
        unit(0xDC00 + (codePoint & 0x3FF));
    } else {
        unit(codePoint);
    }
}

// Valid UTF-8 into RTF text: the three special characters escaped, everything outside ASCII as a
// Unicode escape with "?" for readers without Unicode, line breaks as \line.
void appendRtfText(std::string& out, std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            ++i;
            if (c == '\\' || c == '{' || c == '}') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c == '\t') {
                out += "\\tab ";
            } else if (c == '\n' || (c == '\r' && (i >= utf8.size() || utf8[i] != '\n'))) {
                out += "\\line ";
            } else if (c >= 0x20) {
                out += static_cast<char>(c);
            }
            continue;
        }
        // The lead byte gives the sequence length, and 0x7F >> length keeps its payload bits: 0x1F
        // for two bytes, 0x0F for three, 0x07 for four. The inner loop stops at the string's end.
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        unsigned codePoint = c & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        appendUnicode(out, codePoint);
        i += length;
    }
}

} // namespace

std::string RtfWriter::render(const ExportTable& table, const ExportOptions& options) {
    // Column widths in proportion to the columns' widths in characters, across the page.
    const int totalCharacters = std::max(
        1,
        std::accumulate(table.columns.begin(), table.columns.end(), 0,
                        [](int sum, const ExportColumn& c) { return sum + std::max(c.width, 1); }));
    std::string rowDefinition = "\\trowd\\trgaph60\\trleft0";
    // \trhdr marks the title row as a header row that RTF readers repeat at the top of each page.
    std::string titleDefinition = "\\trowd\\trgaph60\\trleft0\\trhdr";
    std::string cells;
    int right = 0;
    int characters = 0;
    for (const ExportColumn& column : table.columns) {
        characters += std::max(column.width, 1);
        // Boundaries are cumulative, so rounding never drifts and the last one lands exactly on
        // 14400 twips. With widths 10, 20 and 10 they fall at 3600, 10800 and 14400; widths below
        // 1 count as 1.
        right = (pageWidth - 2 * margin) * characters / totalCharacters;
        cells += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                 "\\clbrdrr\\brdrs\\brdrw10\\cellx" +
                 std::to_string(right);
    }
    rowDefinition += cells + "\r\n";
    titleDefinition += cells + "\r\n";

    std::string out;
    out.reserve(table.rows.size() * 900 + 1024);
    out += "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n";
    out += "{\\*\\generator ";
    appendRtfText(out, validUtf8(options.KeyGenerator));
    out += ";}{\\info{\\title ";
    appendRtfText(out, validUtf8(options.KeyGenerator));
    out += "}}\r\n";
    out += "\\paperw" + std::to_string(pageWidth) + "\\paperh" + std::to_string(pageHeight) +
           "\\landscape\\margl" + std::to_string(margin) + "\\margr" + std::to_string(margin) +
           "\\margt" + std::to_string(margin) + "\\margb" + std::to_string(margin) + "\\fs18\r\n";
    if (options.AddTitle) {
        out += titleDefinition;
        for (const ExportColumn& column : table.columns) {
            out += "\\pard\\intbl\\qc\\b ";
            appendRtfText(out, validUtf8(column.title));
            out += "\\b0\\cell\r\n";
        }
        out += "\\row\r\n";
    }
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        out += rowDefinition;
        const ExportRow& row = table.rows[r];
        for (std::size_t c = 0; c < row.size(); ++c) {
            const bool alignRight = c < table.columns.size() && table.columns[c].rightAligned;
            out += alignRight ? "\\pard\\intbl\\qr " : "\\pard\\intbl\\ql ";
            appendRtfText(out, utf8CellText(row[c], options.Formats));
            out += "\\cell\r\n";
        }
        out += "\\row\r\n";
        reportRowWritten(r + 1, table.rows.size());
    }
    out += "\\pard\\par\r\n}\r\n";
    return out;
}

void RtfWriter::write(const ExportTable& table, const ExportOptions& options,
                      const std::filesystem::path& file) const {
    writeFileAtomically(file, render(table, options));
}

} // namespace tidemark::exporting
