/*
 * Writes a table as a binary record-based worksheet in either flavour. Each record is a 16-bit
 * type and a 16-bit body length, followed by the body. The file holds BOF with the flavour's
 * version, the used range, one width record per column, optional title labels in row 0, the data
 * cells row by row, and EOF. All bytes are assembled in a ByteWriter and written once at the end,
 * after checkSheetSize and the per-cell checks have had their chance to fail the export.
 */
#include "export/LotusWorksheet.h"

#include "export/ByteWriter.h"
#include "export/CalendarDays.h"
#include "export/ExportFailure.h"
#include "export/SpreadsheetCells.h"
#include "export/TextEncoding.h"
#include "platform/files/AtomicFile.h"

#include <algorithm>

namespace tidemark::exporting {

namespace {

// A label holds 239 characters after its alignment prefix.
constexpr SheetLimits kLimits{256, 8192, 239, "a label"};
constexpr int kMaxColumnWidth = 240;

constexpr std::uint16_t kBof = 0x0000, kEof = 0x0001, kRange = 0x0006, kColumnWidth = 0x0008,
                        kInteger = 0x000D, kNumber = 0x000E, kLabel = 0x000F;
// Cell format bytes: unprotected; general, and the long international date.
constexpr std::uint8_t kGeneral = 0x71, kDate = 0x79;

// The length counts only the body that follows these four bytes.
void header(ByteWriter& out, std::uint16_t type, std::size_t length) {
    out.u16(type);
    out.u16(static_cast<std::uint16_t>(length));
}

// Five bytes: the format byte, then column and row as 16-bit values. This is why every body length
// below starts at 5.
void cellAddress(ByteWriter& out, std::uint8_t format, std::size_t column, std::size_t row) {
    out.u8(format);
    out.u16(static_cast<std::uint16_t>(column));
    out.u16(static_cast<std::uint16_t>(row));
}

void label(ByteWriter& out, const LotusFlavour& flavour, std::size_t column, std::size_t row,
           char prefix, const std::string& text) {
    // 5 for the address, 1 for the prefix, 1 for the count in the counted flavour, the text, and
    // the closing NUL: "Name" gives 11 uncounted and 12 counted.
    header(out, kLabel, 5 + 1 + (flavour.countedLabels ? 1 : 0) + text.size() + 1);
    cellAddress(out, kGeneral, column, row);
    out.u8(static_cast<std::uint8_t>(prefix));
    if (flavour.countedLabels)
        out.u8(static_cast<std::uint8_t>(text.size()));
    out.raw(text);
    out.u8(0);
}

void number(ByteWriter& out, std::size_t column, std::size_t row, std::uint8_t format,
            double value) {
    header(out, kNumber, 13);
    cellAddress(out, format, column, row);
    out.f64(value);
}

std::string labelText(const std::string& formatName, const std::string& text,
                      const std::string& where) {
    // Converted before the checks, so the limit applies to the code-page bytes actually written.
    std::string converted = toCodePage437(text);
    checkSheetText(converted.size(), kLimits, where, formatName);
    checkNoNul(converted, where, formatName);
    return converted;
}

} // namespace

void writeLotusWorksheet(const LotusFlavour& flavour, const ExportTable& table,
                         const ExportOptions& options, const std::filesystem::path& file) {
    const std::string& name = flavour.formatName;
    const std::size_t titleRows = options.AddTitle ? 1 : 0;
    checkSheetSize(table, options.AddTitle, kLimits, name);

    ByteWriter out;
    header(out, kBof, 2);
    out.u16(flavour.fileVersion);
    header(out, kRange, 8);
    out.u16(0);
    out.u16(0);
    // The range names the last column and row index, so 3 columns and 10 rows with titles give 2
    // and 10. An empty table gives 0 rather than wrapping below zero.
    out.u16(static_cast<std::uint16_t>(table.columns.empty() ? 0 : table.columns.size() - 1));
    out.u16(static_cast<std::uint16_t>(
        table.rows.size() + titleRows == 0 ? 0 : table.rows.size() + titleRows - 1));
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        header(out, kColumnWidth, 3);
        out.u16(static_cast<std::uint16_t>(c));
        // Widths are clamped to 1..240 to fit the one-byte width field.
        out.u8(static_cast<std::uint8_t>(std::clamp(table.columns[c].width, 1, kMaxColumnWidth)));
    }
    if (options.AddTitle)
        for (std::size_t c = 0; c < table.columns.size(); ++c)
            label(out, flavour, c, 0, '^',
                  labelText(name, table.columns[c].title, "a column title"));
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const std::size_t row = r + titleRows;
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            const ExportColumn& column = table.columns[c];
            const ExportValue& value = checkedSheetValue(table, r, c, name);
            if (const auto* text = std::get_if<std::string>(&value)) {
                label(out, flavour, c, row, column.rightAligned ? '"' : '\'',
                      labelText(name, *text, "the text of " + cellName(column, r)));
            } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
                // Values that fit a signed 16-bit integer take the 7-byte integer record. Larger
                // ones become 8-byte doubles, which are exact up to 2^53.
                if (*integer >= -32768 && *integer <= 32767) {
                    header(out, kInteger, 7);
                    cellAddress(out, kGeneral, c, row);
                    out.u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(*integer)));
                } else {
                    number(out, c, row, kGeneral, static_cast<double>(*integer));
                }
            } else if (const auto* date = std::get_if<ExportDate>(&value)) {
                // A date is stored as its spreadsheet serial in a number cell with the date format
                // byte. A value that is none of text, integer or date writes no cell.
                number(out, c, row, kDate, static_cast<double>(spreadsheetSerial(*date)));
            }
        }
    }
    header(out, kEof, 0);
    writeFileAtomically(file, out.bytes());
}

} // namespace tidemark::exporting
