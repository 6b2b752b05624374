#include "export/XlsWriter.h"

#include "export/ByteWriter.h"
#include "export/CalendarDays.h"
#include "export/CompoundFile.h"
#include "export/ExportFailure.h"
#include "export/SpreadsheetCells.h"
#include "export/SpreadsheetDateFormat.h"
#include "export/TextEncoding.h"
#include "platform/files/AtomicFile.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tidemark::exporting {

namespace {

const std::string kFormat = "XLS";
constexpr SheetLimits kLimits{256, 65536, 32767, "a cell"};
constexpr std::size_t kMaxRecordData = 8224;

// Record identifiers.
constexpr std::uint16_t kBof = 0x0809, kEof = 0x000A, kCodePage = 0x0042, kWindow1 = 0x003D,
                        kFont = 0x0031, kFormatRecord = 0x041E, kXf = 0x00E0, kStyle = 0x0293,
                        kBoundSheet = 0x0085, kSst = 0x00FC, kContinue = 0x003C, kExtSst = 0x00FF,
                        kColInfo = 0x007D, kDimensions = 0x0200, kNumber = 0x0203,
                        kLabelSst = 0x00FD, kWindow2 = 0x023E, kWsBool = 0x0081, kSetup = 0x00A1;
// What a beginning-of-file record begins: the workbook's globals or a worksheet.
constexpr std::uint16_t kBofGlobals = 0x0005, kBofWorksheet = 0x0010;
constexpr std::uint16_t kBiff8 = 0x0600;
// The code page record's value for text stored as UTF-16.
constexpr std::uint16_t kCodePageUtf16 = 1200;
// Sheet options: the usual ones with fit-to-page on.
constexpr std::uint16_t kWsBoolFitToPage = 0x05C1;
constexpr std::uint16_t kPaperA4 = 9;

constexpr std::uint16_t kDateFormatIndex = 164;
// Cell formats after the 15 style formats every workbook has.
constexpr std::uint16_t kXfDefault = 15, kXfDate = 16, kXfTitle = 17, kXfRight = 18;

// Appends a record whose length is filled in when it ends.
class Record final {
public:
    Record(ByteWriter& out, std::uint16_t id) : out_(out), start_(out.size()) {
        out.u16(id);
        out.u16(0);
    }
    ~Record() { out_.put16(start_ + 2, static_cast<std::uint16_t>(out_.size() - start_ - 4)); }
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
    std::size_t start() const { return start_; }
    std::size_t dataSize() const { return out_.size() - start_ - 4; }

private:
    ByteWriter& out_;
    std::size_t start_;
};

bool fitsOneByte(const std::u16string& text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x100; });
}

void characters(ByteWriter& out, const std::u16string& text, bool compressed, std::size_t from,
                std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i) {
        if (compressed)
            out.u8(static_cast<std::uint8_t>(text[i]));
        else
            out.u16(text[i]);
    }
}

// A string with a one-byte (short) or two-byte length, stored in one byte per character when
// every character allows it.
void unicodeString(ByteWriter& out, const std::u16string& text, bool shortLength) {
    const bool compressed = fitsOneByte(text);
    if (shortLength)
        out.u8(static_cast<std::uint8_t>(text.size()));
    else
        out.u16(static_cast<std::uint16_t>(text.size()));
    out.u8(compressed ? 0 : 1);
    characters(out, text, compressed, 0, text.size());
}

void bof(ByteWriter& out, std::uint16_t type) {
    Record record(out, kBof);
    out.u16(kBiff8);
    out.u16(type);
    out.u16(0x0DBB);
    out.u16(0x07CC);
    out.u32(0);
    out.u32(6);
}

void eof(ByteWriter& out) {
    Record record(out, kEof);
}

void font(ByteWriter& out, bool bold) {
    Record record(out, kFont);
    out.u16(200);          // 10 points in twentieths
    out.u16(bold ? 1 : 0); // old readers take boldness from here, newer from the weight
    out.u16(0x7FFF);
    out.u16(bold ? 700 : 400);
    out.u16(0);
    out.u8(0);
    out.u8(0);
    out.u8(0);
    out.u8(0);
    unicodeString(out, u"Arial", true);
}

void xf(ByteWriter& out, std::uint16_t fontIndex, std::uint16_t formatIndex, bool style,
        std::uint8_t alignment, std::uint8_t used) {
    Record record(out, kXf);
    out.u16(fontIndex);
    out.u16(formatIndex);
    out.u16(style ? 0xFFF5 : 0x0001);
    out.u8(alignment);
    out.u8(0);
    out.u8(0);
    out.u8(used);
    out.u32(0);
    out.u32(0);
    out.u16(0x20C0);
}

// The shared string table, cut into CONTINUE records where it outgrows one record, with the
// index of every eighth string's position that readers use to find strings quickly.
class StringTable final {
public:
    std::uint32_t add(const std::u16string& text) {
        ++references_;
        const auto [it, inserted] =
            index_.emplace(text, static_cast<std::uint32_t>(strings_.size()));
        if (inserted)
            strings_.push_back(&it->first);
        return it->second;
    }

    void write(ByteWriter& out) const {
        const std::size_t bucketSize = std::max<std::size_t>(8, strings_.size() / 1000 + 1);
        std::vector<std::pair<std::uint32_t, std::uint16_t>> buckets;
        {
            auto record = std::make_unique<Record>(out, kSst);
            const auto continueRecord = [&] {
                record.reset(); // ends the full record before the next begins
                record = std::make_unique<Record>(out, kContinue);
            };
            out.u32(references_);
            out.u32(static_cast<std::uint32_t>(strings_.size()));
            for (std::size_t s = 0; s < strings_.size(); ++s) {
                const std::u16string& text = *strings_[s];
                const bool compressed = fitsOneByte(text);
                const std::size_t unit = compressed ? 1 : 2;
                if (record->dataSize() + 3 + (text.empty() ? 0 : unit) > kMaxRecordData)
                    continueRecord();
                if (s % bucketSize == 0)
                    buckets.emplace_back(static_cast<std::uint32_t>(out.size()),
                                         static_cast<std::uint16_t>(out.size() - record->start()));
                out.u16(static_cast<std::uint16_t>(text.size()));
                out.u8(compressed ? 0 : 1);
                std::size_t done = 0;
                for (;;) {
                    const std::size_t room = (kMaxRecordData - record->dataSize()) / unit;
                    const std::size_t count = std::min(room, text.size() - done);
                    characters(out, text, compressed, done, count);
                    done += count;
                    if (done == text.size())
                        break;
                    // A string split across records repeats its option byte after the break.
                    continueRecord();
                    out.u8(compressed ? 0 : 1);
                }
            }
        }
        Record record(out, kExtSst);
        out.u16(static_cast<std::uint16_t>(bucketSize));
        for (const auto& [position, offset] : buckets) {
            out.u32(position);
            out.u16(offset);
            out.u16(0);
        }
    }

private:
    std::unordered_map<std::u16string, std::uint32_t> index_;
    std::vector<const std::u16string*> strings_;
    std::uint32_t references_ = 0;
};

struct Cell {
    std::uint16_t xfIndex;
    bool isText;
    std::uint32_t stringIndex;
    double number;
};

// One row's cells with their column numbers.
using SheetRow = std::vector<std::pair<std::uint16_t, Cell>>;

// The document summary's property set with the code page and the application name.
std::string summaryInformation(const std::string& application) {
    const std::string name = toWindows1252(application) + '\0';
    ByteWriter out;
    out.u16(0xFFFE);
    out.u16(0);
    out.u32(0x00020006);
    out.zeros(16);
    out.u32(1);
    out.raw(std::string("\xE0\x85\x9F\xF2\xF9\x4F\x68\x10\xAB\x91\x08\x00\x2B\x27\xB3\xD9", 16));
    out.u32(48);
    const std::size_t nameBytes = (name.size() + 3) / 4 * 4;
    out.u32(static_cast<std::uint32_t>(8 + 16 + 8 + 8 + nameBytes));
    out.u32(2);
    out.u32(1); // code page
    out.u32(24);
    out.u32(0x12); // application name
    out.u32(32);
    out.u32(2); // VT_I2
    out.u16(1252);
    out.u16(0);
    out.u32(0x1E); // VT_LPSTR
    out.u32(static_cast<std::uint32_t>(name.size()));
    out.raw(name);
    out.zeros(nameBytes - name.size());
    return std::move(out.bytes());
}

// The cells of the title row (while titles are written) and of every record, each checked
// against what a cell holds; texts go into the shared string table.
std::vector<SheetRow> sheetCells(const ExportTable& table, bool titles, StringTable& strings) {
    std::vector<SheetRow> rows;
    if (titles) {
        rows.emplace_back();
        for (std::size_t c = 0; c < table.columns.size(); ++c)
            rows.back().emplace_back(
                c, Cell{kXfTitle, true, strings.add(toUtf16(table.columns[c].title)), 0});
    }
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        rows.emplace_back();
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            const ExportValue& value = checkedSheetValue(table, r, c, kFormat);
            const auto column = static_cast<std::uint16_t>(c);
            if (const auto* text = std::get_if<std::string>(&value)) {
                std::u16string wide = toUtf16(*text);
                checkSheetText(wide.size(), kLimits, "the text of " + cellName(table.columns[c], r),
                               kFormat);
                const std::uint16_t xfIndex = table.columns[c].rightAligned ? kXfRight : kXfDefault;
                rows.back().emplace_back(column, Cell{xfIndex, true, strings.add(wide), 0});
            } else if (const auto* number = std::get_if<std::int64_t>(&value)) {
                rows.back().emplace_back(column,
                                         Cell{kXfDefault, false, 0, static_cast<double>(*number)});
            } else if (const auto* date = std::get_if<ExportDate>(&value)) {
                rows.back().emplace_back(
                    column, Cell{kXfDate, false, 0, static_cast<double>(spreadsheetSerial(*date))});
            }
        }
    }
    return rows;
}

// The workbook's globals: code page, window, fonts, the date format, cell formats, the one sheet
// and the shared strings. Returns where the sheet's position is to be filled in.
std::size_t workbookGlobals(ByteWriter& out, const StringTable& strings,
                            const ExportOptions& options) {
    bof(out, kBofGlobals);
    {
        Record record(out, kCodePage);
        out.u16(kCodePageUtf16);
    }
    {
        Record record(out, kWindow1);
        for (const std::uint16_t value : {0, 0, 0x4000, 0x2000, 0x0038, 0, 0, 1, 0x0258})
            out.u16(static_cast<std::uint16_t>(value));
    }
    // Font index 4 does not exist in this format, so the fifth font record is font 5.
    for (int i = 0; i < 4; ++i)
        font(out, false);
    font(out, true);
    {
        Record record(out, kFormatRecord);
        out.u16(kDateFormatIndex);
        unicodeString(out, toUtf16(spreadsheetDateFormat(options.Formats)), false);
    }
    xf(out, 0, 0, true, 0x20, 0x00);
    for (std::uint16_t i = 1; i < 15; ++i)
        xf(out, i <= 2 ? 1 : (i <= 4 ? 2 : 0), 0, true, 0x20, 0xF4);
    xf(out, 0, 0, false, 0x20, 0x00);                // kXfDefault
    xf(out, 0, kDateFormatIndex, false, 0x20, 0x04); // kXfDate
    xf(out, 5, 0, false, 0x22, 0x18);                // kXfTitle: bold, centred
    xf(out, 0, 0, false, 0x23, 0x10);                // kXfRight
    {
        Record record(out, kStyle);
        out.u16(0x8000);
        out.u8(0);
        out.u8(0xFF);
    }
    std::size_t sheetPositionAt;
    {
        Record record(out, kBoundSheet);
        sheetPositionAt = out.size();
        out.u32(0);
        out.u8(0);
        out.u8(0);
        unicodeString(out, u"Tidemark", true);
    }
    strings.write(out);
    eof(out);
    return sheetPositionAt;
}

// The one worksheet: page setup, column widths, its extent, the cells and its window.
void worksheet(ByteWriter& out, const ExportTable& table, const std::vector<SheetRow>& rows) {
    bof(out, kBofWorksheet);
    // Printed on landscape pages one page wide, as the columns are wider than a portrait page.
    {
        Record record(out, kWsBool);
        out.u16(kWsBoolFitToPage);
    }
    {
        Record record(out, kSetup);
        out.u16(kPaperA4);
        out.u16(100);
        out.u16(1);
        out.u16(1); // one page wide
        out.u16(0); // as many pages high as needed
        out.u16(0); // landscape, settings valid
        out.u16(600);
        out.u16(600);
        out.f64(0.5);
        out.f64(0.5);
        out.u16(1);
    }
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        Record record(out, kColInfo);
        const int width = std::clamp(table.columns[c].width, 1, 255);
        out.u16(static_cast<std::uint16_t>(c));
        out.u16(static_cast<std::uint16_t>(c));
        out.u16(static_cast<std::uint16_t>(std::min(width * 256 + 184, 0xFF00)));
        out.u16(kXfDefault);
        out.u16(0);
        out.u16(0);
    }
    {
        Record record(out, kDimensions);
        out.u32(0);
        out.u32(static_cast<std::uint32_t>(rows.size()));
        out.u16(0);
        out.u16(static_cast<std::uint16_t>(table.columns.size()));
        out.u16(0);
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (const auto& [column, cell] : rows[r]) {
            Record record(out, cell.isText ? kLabelSst : kNumber);
            out.u16(static_cast<std::uint16_t>(r));
            out.u16(column);
            out.u16(cell.xfIndex);
            if (cell.isText)
                out.u32(cell.stringIndex);
            else
                out.f64(cell.number);
        }
    }
    {
        Record record(out, kWindow2);
        for (const std::uint16_t value : {0x06B6, 0, 0, 64, 0, 0, 0, 0, 0})
            out.u16(static_cast<std::uint16_t>(value));
    }
    eof(out);
}

} // namespace

void XlsWriter::write(const ExportTable& table, const ExportOptions& options,
                      const std::filesystem::path& file) const {
    checkSheetSize(table, options.AddTitle, kLimits, kFormat);
    StringTable strings;
    const std::vector<SheetRow> rows = sheetCells(table, options.AddTitle, strings);
    ByteWriter out;
    const std::size_t sheetPositionAt = workbookGlobals(out, strings, options);
    out.put32(sheetPositionAt, static_cast<std::uint32_t>(out.size()));
    worksheet(out, table, rows);
    const std::string bytes =
        compoundFile({{u"Workbook", std::move(out.bytes())},
                      {u"\u0005SummaryInformation", summaryInformation(options.KeyGenerator)}});
    writeFileAtomically(file, bytes);
}

} // namespace tidemark::exporting
