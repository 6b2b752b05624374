/*
 * Writes an SPSS .sav file through ReadStat in two passes. The first pass checks every column and
 * cell against SPSS limits and measures each string variable's width, so these refusals happen
 * before any file exists. The second pass creates a staged file, declares one variable per column
 * and streams the rows into it. ReadStat writes through writeBytes, which records the first I/O
 * error in Output so that a failing library call can be reported with the system's reason. The
 * staged file is committed only after the final flush and close succeed.
 */
#include "export/SavWriter.h"

#include "export/CalendarDays.h"
#include "export/ExactNumber.h"
#include "export/ExportFailure.h"
#include "export/FieldNames.h"
#include "export/StagedFile.h"
#include "export/TextEncoding.h"
#include "platform/CLocaleScope.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <readstat.h>

namespace tidemark::exporting {

namespace {

const std::string kFormat = "SPSS";
constexpr std::size_t kMaxStringWidth = 32767;
constexpr std::size_t kMaxLabel = 256;
constexpr std::size_t kMaxFileLabel = 64;
constexpr std::size_t kMaxName = 64;
// SPSS counts dates in seconds from the start of the Gregorian calendar, 14 October 1582.
const std::int64_t kGregorianStart = daysSince1970({1582, 10, 14});

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
struct WriterFreer {
    void operator()(readstat_writer_t* writer) const { readstat_writer_free(writer); }
};

struct Output {
    std::FILE* file;
    int error = 0; // of the first write that failed
};

// ReadStat's data writer callback. A short write returns -1 so that the library call fails, and
// only the first failure's errno is kept, with EIO used when errno is zero.
ssize_t writeBytes(const void* data, size_t length, void* context) {
    auto* output = static_cast<Output*>(context);
    if (std::fwrite(data, 1, length, output->file) != length) {
        if (output->error == 0)
            output->error = errno != 0 ? errno : EIO;
        return -1;
    }
    return static_cast<ssize_t>(length);
}

void check(readstat_error_t error) {
    if (error != READSTAT_OK)
        failExport(kFormat, readstat_error_message(error));
}

// The SPSS date format that shows day, month and year in the wizard's order; orders SPSS has
// no format for show the day, the month's name and the year.
std::string dateFormat(const DataFormats& formats) {
    const bool fourDigits = formats.FourDigitYear;
    // ADATE, EDATE and SDATE differ in the order of the parts; the 10 and 8 suffixes are the
    // widths with and without the century.
    switch (formats.Order) {
    case DateOrder::doMDY:
        return fourDigits ? "ADATE10" : "ADATE8";
    case DateOrder::doDMY:
        return fourDigits ? "EDATE10" : "EDATE8";
    case DateOrder::doYMD:
        return fourDigits ? "SDATE10" : "SDATE8";
    default:
        return fourDigits ? "DATE11" : "DATE9";
    }
}

} // namespace

void SavWriter::write(const ExportTable& table, const ExportOptions& options,
                      const std::filesystem::path& file) const {
    // ReadStat formats numbers through the C library, which follows the process locale.
    const CLocaleScope cLocale;
    const std::vector<std::string> names = shortFieldNames(table.columns, kMaxName, kFormat);
    std::vector<std::size_t> widths;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        const ExportColumn& column = table.columns[c];
        // A shortened name that does not start with an ASCII letter is refused rather than
        // changed.
        const char first = names[c][0];
        if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')))
            failExport(kFormat,
                       "the variable name \"" + names[c] + "\" does not begin with a letter");
        // Label and string limits are counted in UTF-8 bytes, the encoding the values are written
        // in, not in characters.
        if (toUtf8(column.title).size() > kMaxLabel)
            failExport(kFormat, "the title \"" + column.title + "\" is longer than a label holds");
        // A string variable is as wide as the column's display width or its longest UTF-8 value,
        // whichever is larger, and at least 1. For example, width 10 with a 14-byte value gives
        // 14.
        std::size_t width = static_cast<std::size_t>(std::max(column.width, 1));
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            const ExportValue& value = checkedValue(table, r, c, kFormat);
            if (const auto* text = std::get_if<std::string>(&value)) {
                checkNoNul(*text, column, r, kFormat);
                const std::string converted = toUtf8(*text);
                width = std::max(width, converted.size());
            } else if (const auto* number = std::get_if<std::int64_t>(&value);
                       number && !isExactInDouble(*number)) {
                failExport(kFormat, "the number of " + cellName(column, r) + " is too large");
            } else if (const auto* date = std::get_if<ExportDate>(&value);
                       date && (!isCalendarDate(*date) || daysSince1970(*date) < kGregorianStart)) {
                failExport(kFormat, "the date of " + cellName(column, r) +
                                        " lies before the first date SPSS holds");
            }
        }
        if (width > kMaxStringWidth)
            failExport(kFormat, "the text of \"" + column.title +
                                    "\" is longer than the 32767 bytes a string holds");
        widths.push_back(width);
    }
    // The generator text becomes the file label and is checked before the file is created.
    const std::string fileLabel = toUtf8(options.KeyGenerator);
    if (fileLabel.size() > kMaxFileLabel)
        failExport(kFormat, "the generator text is longer than the 64 bytes a file label holds");

    StagedFile staged(file);
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(staged.path().c_str(), "wb"));
    if (!out)
        failExport(kFormat, "the file could not be created");
    Output output{out.get()};
    std::unique_ptr<readstat_writer_t, WriterFreer> writer(readstat_writer_init());
    // A write that failed is told by why it failed, not by the library's general words.
    const auto failWrite = [&] {
        failExport(kFormat, staged.failureReason("the file could not be written completely: " +
                                                     std::string(std::strerror(output.error)),
                                                 output.error));
    };
    // Wraps every call that may write. When the library failed and writeBytes saw an I/O error,
    // that error is reported; otherwise the library's own message is used.
    const auto written = [&](readstat_error_t error) {
        if (error != READSTAT_OK && output.error != 0)
            failWrite();
        check(error);
    };
    // The writer callback must be set before writing begins; the Output passed to begin_writing is
    // the context it receives.
    check(readstat_set_data_writer(writer.get(), writeBytes));
    check(readstat_writer_set_file_label(writer.get(), fileLabel.c_str()));

    std::vector<readstat_variable_t*> variables;
    const std::string dateLayout = dateFormat(options.Formats);
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        const ExportColumn& column = table.columns[c];
        const bool isText = column.kind == ColumnKind::Text;
        readstat_variable_t* variable = readstat_add_variable(
            writer.get(), names[c].c_str(), isText ? READSTAT_TYPE_STRING : READSTAT_TYPE_DOUBLE,
            isText ? widths[c] : 0);
        readstat_variable_set_label(variable, toUtf8(column.title).c_str());
        if (column.kind == ColumnKind::Date) {
            readstat_variable_set_format(variable, dateLayout.c_str());
        } else if (column.kind == ColumnKind::Integer) {
            // Integers show no decimals at the column's width: width 8 gives F8.0.
            readstat_variable_set_format(
                variable, ("F" + std::to_string(std::max(column.width, 1)) + ".0").c_str());
            readstat_variable_set_measure(variable, READSTAT_MEASURE_SCALE);
        } else {
            readstat_variable_set_measure(variable, READSTAT_MEASURE_NOMINAL);
        }
        readstat_variable_set_display_width(variable, std::max(column.width, 1));
        readstat_variable_set_alignment(variable, column.rightAligned ? READSTAT_ALIGNMENT_RIGHT
                                                                      : READSTAT_ALIGNMENT_LEFT);
        variables.push_back(variable);
    }
    written(
        readstat_begin_writing_sav(writer.get(), &output, static_cast<long>(table.rows.size())));
    written(readstat_validate_metadata(writer.get()));
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        written(readstat_begin_row(writer.get()));
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            // This indexing relies on the first pass, where checkedValue accepted each cell. Dates
            // become seconds since the Gregorian start, so 15 October 1582, one day on, is 86400.
            // Values of no kind go in as missing.
            const ExportValue& value = table.rows[r][c];
            if (const auto* text = std::get_if<std::string>(&value))
                written(readstat_insert_string_value(writer.get(), variables[c],
                                                     toUtf8(*text).c_str()));
            else if (const auto* number = std::get_if<std::int64_t>(&value))
                written(readstat_insert_double_value(writer.get(), variables[c],
                                                     static_cast<double>(*number)));
            else if (const auto* date = std::get_if<ExportDate>(&value))
                written(readstat_insert_double_value(
                    writer.get(), variables[c],
                    static_cast<double>((daysSince1970(*date) - kGregorianStart) * 86400)));
            else
                written(readstat_insert_missing_value(writer.get(), variables[c]));
        }
        written(readstat_end_row(writer.get()));
    }
    written(readstat_end_writing(writer.get()));
    // Flush and close are skipped when a write already failed. release hands the FILE to fclose so
    // the unique_ptr does not close it again, and a failing fflush leaves the file owned and
    // closed on destruction.
    if (output.error == 0 && (std::fflush(out.get()) != 0 || std::fclose(out.release()) != 0))
        output.error = errno;
    if (output.error != 0)
        failWrite();
    // Reached only when every library call, the flush and the close succeeded.
    staged.commit();
}

} // namespace tidemark::exporting
