#include "export/XlsxWriter.h"

#include "export/CalendarDays.h"
#include "export/ExportCells.h"
#include "export/ExportFailure.h"
#include "export/SpreadsheetCells.h"
#include "export/SpreadsheetDateFormat.h"
#include "export/StagedFile.h"
#include "export/TextEncoding.h"
#include "platform/CLocaleScope.h"

#include <cstdio>
#include <memory>

#include <xlsxwriter.h>
#include <zip.h>

namespace tidemark::exporting {

namespace {

const std::string kFormat = "Excel";
constexpr SheetLimits kLimits{16384, 1048576, 32767, "a cell"};

void check(lxw_error error) {
    if (error != LXW_NO_ERROR)
        failExport(kFormat, lxw_strerror(error));
}

// The library writes the sheet as it goes, so every cell is checked before the first is written.
void checkLimits(const ExportTable& table, bool titles) {
    checkSheetSize(table, titles, kLimits, kFormat);
    for (std::size_t r = 0; r < table.rows.size(); ++r)
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            const ExportValue& value = checkedSheetValue(table, r, c, kFormat);
            if (const auto* text = std::get_if<std::string>(&value)) {
                checkNoNul(*text, table.columns[c], r, kFormat);
                // A text never has more UTF-16 units than UTF-8 bytes: only a long one is counted.
                if (text->size() > kLimits.maxText)
                    checkSheetText(toUtf16(*text).size(), kLimits,
                                   "the text of " + cellName(table.columns[c], r), kFormat);
            }
        }
}

// The library does not notice every failed write: a full disk can cut its temporary copy of the
// sheet's rows short and still leave a sound archive. Its writes go through stdio, which keeps a
// failure in the stream's error flag: so the last row is flushed into the copy (the library's own
// first step on closing, which then finds nothing left to do) and the flag read before closing.
// Returns the size of the rows in the copy, or -1 when a write failed.
long sheetRowsWritten(lxw_worksheet* sheet) {
    lxw_worksheet_write_single_row(sheet);
    if (std::fflush(sheet->file) != 0 || std::ferror(sheet->file))
        return -1;
    return std::ftell(sheet->file);
}

// On closing, the library copies those rows into the sheet it puts in the archive, between the
// sheet's head and tail. A write that fails there leaves the sheet shorter than the rows; the
// archive's directory holds its length, so nothing needs unpacking.
bool holdsRows(const std::filesystem::path& path, long rowBytes) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return false;
    zip_stat_t entry;
    zip_stat_init(&entry);
    const bool whole = zip_stat(archive, "xl/worksheets/sheet1.xml", 0, &entry) == 0 &&
                       (entry.valid & ZIP_STAT_SIZE) &&
                       entry.size > static_cast<zip_uint64_t>(rowBytes);
    zip_discard(archive);
    return whole;
}

// The text itself when it is UTF-8 already, as nearly every text is; else its repaired copy,
// kept in `repaired`.
const char* utf8Text(const std::string& text, std::string& repaired) {
    if (isValidUtf8(text))
        return text.c_str();
    repaired = toUtf8(text);
    return repaired.c_str();
}

struct WorkbookCloser {
    void operator()(lxw_workbook* workbook) const {
        // Closing is also how the library frees a workbook; what it writes then is thrown away.
        if (workbook)
            workbook_close(workbook);
    }
};

} // namespace

void XlsxWriter::write(const ExportTable& table, const ExportOptions& options,
                       const std::filesystem::path& file) const {
    // libxlsxwriter prints column widths and page margins through the C library, which follows
    // the process locale.
    const CLocaleScope cLocale;
    checkLimits(table, options.AddTitle);
    StagedFile staged(file);

    std::string tmpdir = staged.folder().string();
    lxw_workbook_options workbookOptions{};
    workbookOptions.constant_memory = LXW_TRUE;
    workbookOptions.tmpdir = tmpdir.data();
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(
        workbook_new_opt(staged.path().c_str(), &workbookOptions));
    if (!workbook)
        failExport(kFormat, "the workbook could not be created");

    std::string generator = toUtf8(options.KeyGenerator);
    lxw_doc_properties properties{};
    properties.author = generator.data();
    check(workbook_set_properties(workbook.get(), &properties));

    lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), nullptr);
    if (!sheet)
        failExport(kFormat, "the worksheet's temporary file could not be created");
    lxw_format* titleFormat = workbook_add_format(workbook.get());
    format_set_bold(titleFormat);
    format_set_align(titleFormat, LXW_ALIGN_CENTER);
    lxw_format* dateFormat = workbook_add_format(workbook.get());
    format_set_num_format(dateFormat, spreadsheetDateFormat(options.Formats).c_str());
    lxw_format* rightFormat = workbook_add_format(workbook.get());
    format_set_align(rightFormat, LXW_ALIGN_RIGHT);

    // Printed on landscape pages one page wide, as the columns are wider than a portrait page.
    worksheet_set_landscape(sheet);
    worksheet_fit_to_pages(sheet, 1, 0);
    if (options.AddTitle)
        worksheet_repeat_rows(sheet, 0, 0);
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        const auto col = static_cast<lxw_col_t>(c);
        check(worksheet_set_column(sheet, col, col, table.columns[c].width, nullptr));
    }
    lxw_row_t row = 0;
    if (options.AddTitle) {
        for (std::size_t c = 0; c < table.columns.size(); ++c)
            check(worksheet_write_string(sheet, row, static_cast<lxw_col_t>(c),
                                         toUtf8(table.columns[c].title).c_str(), titleFormat));
        ++row;
    }
    std::string repaired;
    for (std::size_t r = 0; r < table.rows.size(); ++r, ++row) {
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            const auto col = static_cast<lxw_col_t>(c);
            const ExportColumn& column = table.columns[c];
            const ExportValue& value = table.rows[r][c];
            if (const auto* text = std::get_if<std::string>(&value))
                check(worksheet_write_string(sheet, row, col, utf8Text(*text, repaired),
                                             column.rightAligned ? rightFormat : nullptr));
            else if (const auto* number = std::get_if<std::int64_t>(&value))
                check(
                    worksheet_write_number(sheet, row, col, static_cast<double>(*number), nullptr));
            else if (const auto* date = std::get_if<ExportDate>(&value))
                check(worksheet_write_number(
                    sheet, row, col, static_cast<double>(spreadsheetSerial(*date)), dateFormat));
        }
    }
    const long rowBytes = sheetRowsWritten(sheet);
    const lxw_error closed = workbook_close(workbook.release());
    if (closed != LXW_NO_ERROR)
        failExport(kFormat, staged.failureReason(lxw_strerror(closed)));
    if (rowBytes < 0 || !holdsRows(staged.path(), rowBytes))
        failExport(kFormat, staged.failureReason("the file could not be written completely"));
    staged.commit();
}

} // namespace tidemark::exporting
