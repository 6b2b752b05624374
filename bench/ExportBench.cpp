// Result rows exported to Excel, XLS, dBase and Paradox, each beside references in the same run:
// a plain loop writing the same rows as delimited text (what the text export does at its
// simplest), and for Excel and dBase the library behind the writer used directly, set up as the
// writer sets it up (for dBase: through the same file hooks over the same few blocks in memory).
// Every file is flushed to disk, renamed into place and its folder flushed, as the writers do. An
// XLS worksheet holds at most 65,536 rows, so XLS writes the first 65,535 under the titles; Paradox
// is measured on 10,000 rows.
#include "bench/ExportRows.h"
#include "bench/PairedRatio.h"
#include "export/BufferedFile.h"
#include "export/CalendarDays.h"
#include "export/DbfOverBufferedFile.h"
#include "export/DbfWriter.h"
#include "export/ExportDateText.h"
#include "export/ParadoxWriter.h"
#include "export/SpreadsheetDateFormat.h"
#include "export/XlsWriter.h"
#include "export/XlsxWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <shapefil.h>
#include <stdlib.h>
#include <unistd.h>
#include <xlsxwriter.h>

namespace {

using namespace tidemark::exporting;
using tidemark::bench::report;
using tidemark::bench::runPaired;
using tidemark::bench::summarize;

constexpr int kRows = 100000;
constexpr int kXlsRows = 65535;
constexpr int kParadoxRows = 10000;
constexpr int kRounds = 7;

// The rows and the folder the export benchmarks share.
const auto makeRows = tidemark::bench::exportRows;
const auto folder = tidemark::bench::benchFolder;

// What the writers do with a finished file: flush it to disk, rename it into place and flush the
// folder, so the new name survives a crash.
void syncAndRename(const std::filesystem::path& temp, const std::filesystem::path& file) {
    const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    ::fsync(fd);
    ::close(fd);
    std::filesystem::rename(temp, file);
    const int folderFd = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(folderFd);
    ::close(folderFd);
}

// Every value turned into text and written with its separators.
void delimitedTextLoop(const ExportTable& table) {
    const auto file = folder() / "reference.txt";
    const auto temp = folder() / "reference.txt.tmp";
    const ExportOptions options;
    std::string out;
    for (const ExportColumn& column : table.columns)
        out += column.title + options.Separator;
    out += options.RecordSeparator;
    for (const ExportRow& row : table.rows) {
        for (const ExportValue& value : row) {
            if (const auto* text = std::get_if<std::string>(&value))
                out += *text;
            else if (const auto* number = std::get_if<std::int64_t>(&value))
                out += std::to_string(*number);
            else if (const auto* date = std::get_if<ExportDate>(&value))
                out += dateText(*date, options.Formats);
            out += options.Separator;
        }
        out += options.RecordSeparator;
    }
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
    syncAndRename(temp, file);
}

// libxlsxwriter on its own, set up as the writer sets it up: constant-memory mode, the same
// document author, page setup, column widths and formats, the same cells.
void xlsxwriterLoop(const ExportTable& table) {
    const auto file = folder() / "reference.xlsx";
    const auto temp = folder() / "reference.tmp.xlsx";
    std::string tmpdir = folder().string();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmpdir.data();
    lxw_workbook* workbook = workbook_new_opt(temp.c_str(), &options);
    std::string author = ExportOptions{}.KeyGenerator;
    lxw_doc_properties properties{};
    properties.author = author.data();
    workbook_set_properties(workbook, &properties);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* title = workbook_add_format(workbook);
    format_set_bold(title);
    format_set_align(title, LXW_ALIGN_CENTER);
    lxw_format* dateFormat = workbook_add_format(workbook);
    format_set_num_format(dateFormat, spreadsheetDateFormat(DataFormats{}).c_str());
    lxw_format* right = workbook_add_format(workbook);
    format_set_align(right, LXW_ALIGN_RIGHT);
    worksheet_set_landscape(sheet);
    worksheet_fit_to_pages(sheet, 1, 0);
    worksheet_repeat_rows(sheet, 0, 0);
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        const auto col = static_cast<lxw_col_t>(c);
        worksheet_set_column(sheet, col, col, table.columns[c].width, nullptr);
        worksheet_write_string(sheet, 0, col, table.columns[c].title.c_str(), title);
    }
    lxw_row_t row = 1;
    for (const ExportRow& values : table.rows) {
        for (std::size_t c = 0; c < values.size(); ++c) {
            const auto col = static_cast<lxw_col_t>(c);
            if (const auto* text = std::get_if<std::string>(&values[c]))
                worksheet_write_string(sheet, row, col, text->c_str(),
                                       table.columns[c].rightAligned ? right : nullptr);
            else if (const auto* number = std::get_if<std::int64_t>(&values[c]))
                worksheet_write_number(sheet, row, col, static_cast<double>(*number), nullptr);
            else if (const auto* date = std::get_if<ExportDate>(&values[c]))
                worksheet_write_number(sheet, row, col,
                                       static_cast<double>(spreadsheetSerial(*date)), dateFormat);
        }
        ++row;
    }
    workbook_close(workbook);
    syncAndRename(temp, file);
}

// shapelib on its own through the writer's file access: the fields as wide as the writer makes
// them, one call per value.
void shapelibLoop(const ExportTable& table) {
    const auto file = folder() / "reference.dbf";
    const auto temp = folder() / "reference.tmp.dbf";
    { std::ofstream create(temp); }
    BufferedFile out(temp);
    // The same file access as the writer's, so both sides make the same system calls.
    DBFHandle dbf = createDbfOver(out, "LDID/87");
    const char types[] = {'D', 'N', 'N', 'C', 'C', 'C'};
    const int widths[] = {8, 10, 10, 60, 30, 30};
    for (std::size_t c = 0; c < table.columns.size(); ++c)
        DBFAddNativeFieldType(dbf, table.columns[c].title.substr(0, 10).c_str(), types[c],
                              std::max(widths[c], table.columns[c].width), 0);
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const int record = static_cast<int>(r);
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            const int field = static_cast<int>(c);
            const ExportValue& value = table.rows[r][c];
            if (const auto* text = std::get_if<std::string>(&value)) {
                DBFWriteStringAttribute(dbf, record, field, text->c_str());
            } else if (const auto* number = std::get_if<std::int64_t>(&value)) {
                DBFWriteDoubleAttribute(dbf, record, field, static_cast<double>(*number));
            } else if (const auto* date = std::get_if<ExportDate>(&value)) {
                char text[16];
                std::snprintf(text, sizeof text, "%04d%02d%02d", date->year, date->month,
                              date->day);
                DBFWriteAttributeDirectly(dbf, record, field, text);
            }
        }
    }
    DBFClose(dbf);
    out.flush();
    syncAndRename(temp, file);
}

template <typename Writer>
std::function<void()> writing(const char* extension, const ExportTable& table) {
    return [extension, &table] {
        Writer{}.write(table, ExportOptions{}, folder() / (std::string("ours.") + extension));
    };
}

std::function<void()> reference(void (*loop)(const ExportTable&), const ExportTable& table) {
    return [loop, &table] { loop(table); };
}

} // namespace

int main() {
    const ExportTable rows = makeRows(kRows);
    ExportTable xlsRows = rows;
    xlsRows.rows.resize(kXlsRows);
    const ExportTable paradoxRows = makeRows(kParadoxRows);
    std::printf("median of %d paired rounds, ours and the reference alternating\n", kRounds);
    struct Comparison {
        const char* name;
        std::function<void()> ours;
        std::function<void()> reference;
        double target; // none when 0
    };
    const Comparison comparisons[] = {
        {"Excel 100,000 rows / libxlsxwriter direct", writing<XlsxWriter>("xlsx", rows),
         reference(xlsxwriterLoop, rows), 1.1},
        {"Excel 100,000 rows / text loop", writing<XlsxWriter>("xlsx", rows),
         reference(delimitedTextLoop, rows), 0},
        {"XLS 65,535 rows / text loop", writing<XlsWriter>("xls", xlsRows),
         reference(delimitedTextLoop, xlsRows), 0},
        {"dBase 100,000 rows / shapelib, same hooks", writing<DbfWriter>("dbf", rows),
         reference(shapelibLoop, rows), 1.0},
        {"dBase 100,000 rows / text loop", writing<DbfWriter>("dbf", rows),
         reference(delimitedTextLoop, rows), 3.0},
        {"Paradox 10,000 rows / text loop", writing<ParadoxWriter>("db", paradoxRows),
         reference(delimitedTextLoop, paradoxRows), 5.0},
    };
    bool met = true;
    for (const Comparison& c : comparisons)
        met = report(c.name, summarize(runPaired(kRounds, c.ours, c.reference)), c.target) && met;
    std::filesystem::remove_all(folder());
    return met ? 0 : 1;
}
