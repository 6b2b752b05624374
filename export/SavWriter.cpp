#include "export/SavWriter.h"

#include "export/CalendarDays.h"
#include "export/ExportFailure.h"
#include "export/FieldNames.h"
#include "export/RecordCells.h"
#include "export/StagedFile.h"
#include "export/TextEncoding.h"
#include "platform/CLocaleScope.h"
#include "platform/Exceptions.h"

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
const std::int64_t kGregorianStart = gregorianEpoch();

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

const RecordLimits kLimits{0, RecordNumbers::ExactDouble, RecordDates::Gregorian};

// Fails the export for a column whose variable SPSS cannot name or label.
void checkVariable(const ExportColumn& column, const std::string& name) {
    const char first = name[0];
    if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')))
        failExport(kFormat, "the variable name \"" + name + "\" does not begin with a letter");
    if (toUtf8(column.title).size() > kMaxLabel)
        failExport(kFormat, "the title \"" + column.title + "\" is longer than a label holds");
}

// The width of the column's variable: that of the column or of its longest text in UTF-8.
std::size_t variableWidth(const ExportTable& table, std::size_t c) {
    const ExportColumn& column = table.columns[c];
    std::size_t width = static_cast<std::size_t>(std::max(column.width, 1));
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const ExportValue& value = checkedRecordValue(table, r, c, kLimits, kFormat);
        if (const auto* text = std::get_if<std::string>(&value))
            width = std::max(width, toUtf8(*text).size());
    }
    checkStringWidth(width, kMaxStringWidth, column, kFormat);
    return width;
}

std::vector<std::size_t> variableWidths(const ExportTable& table,
                                        const std::vector<std::string>& names) {
    std::vector<std::size_t> widths;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        checkVariable(table.columns[c], names[c]);
        widths.push_back(variableWidth(table, c));
    }
    return widths;
}

readstat_variable_t* addVariable(readstat_writer_t* writer, const ExportColumn& column,
                                 const std::string& name, std::size_t width,
                                 const std::string& dateLayout) {
    const bool isText = column.kind == ColumnKind::Text;
    readstat_variable_t* variable = readstat_add_variable(
        writer, name.c_str(), isText ? READSTAT_TYPE_STRING : READSTAT_TYPE_DOUBLE,
        isText ? width : 0);
    readstat_variable_set_label(variable, toUtf8(column.title).c_str());
    if (column.kind == ColumnKind::Date) {
        readstat_variable_set_format(variable, dateLayout.c_str());
    } else if (column.kind == ColumnKind::Integer) {
        readstat_variable_set_format(
            variable, ("F" + std::to_string(std::max(column.width, 1)) + ".0").c_str());
        readstat_variable_set_measure(variable, READSTAT_MEASURE_SCALE);
    } else {
        readstat_variable_set_measure(variable, READSTAT_MEASURE_NOMINAL);
    }
    readstat_variable_set_display_width(variable, std::max(column.width, 1));
    readstat_variable_set_alignment(variable, column.rightAligned ? READSTAT_ALIGNMENT_RIGHT
                                                                  : READSTAT_ALIGNMENT_LEFT);
    return variable;
}

void insertValue(readstat_writer_t* writer, readstat_variable_t* variable,
                 const ExportValue& value) {
    if (const auto* text = std::get_if<std::string>(&value))
        check(readstat_insert_string_value(writer, variable, toUtf8(*text).c_str()));
    else if (const auto* number = std::get_if<std::int64_t>(&value))
        check(readstat_insert_double_value(writer, variable, static_cast<double>(*number)));
    else if (const auto* date = std::get_if<ExportDate>(&value))
        check(readstat_insert_double_value(
            writer, variable,
            static_cast<double>((daysSince1970(*date) - kGregorianStart) * 86400)));
    else
        check(readstat_insert_missing_value(writer, variable));
}

void writeRows(readstat_writer_t* writer, const ExportTable& table,
               const std::vector<readstat_variable_t*>& variables) {
    for (const ExportRow& row : table.rows) {
        check(readstat_begin_row(writer));
        for (std::size_t c = 0; c < variables.size(); ++c)
            insertValue(writer, variables[c], row[c]);
        check(readstat_end_row(writer));
    }
}

} // namespace

void SavWriter::write(const ExportTable& table, const ExportOptions& options,
                      const std::filesystem::path& file) const {
    // ReadStat formats numbers through the C library, which follows the process locale.
    const CLocaleScope cLocale;
    const std::vector<std::string> names = shortFieldNames(table.columns, kMaxName, kFormat);
    const std::vector<std::size_t> widths = variableWidths(table, names);
    const std::string fileLabel = toUtf8(options.KeyGenerator);
    if (fileLabel.size() > kMaxFileLabel)
        failExport(kFormat, "the generator text is longer than the 64 bytes a file label holds");

    StagedFile staged(file);
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(staged.path().c_str(), "wb"));
    if (!out)
        failExport(kFormat, "the file could not be created");
    Output output{out.get()};
    std::unique_ptr<readstat_writer_t, WriterFreer> writer(readstat_writer_init());
    check(readstat_set_data_writer(writer.get(), writeBytes));
    check(readstat_writer_set_file_label(writer.get(), fileLabel.c_str()));
    std::vector<readstat_variable_t*> variables;
    const std::string dateLayout = dateFormat(options.Formats);
    for (std::size_t c = 0; c < table.columns.size(); ++c)
        variables.push_back(
            addVariable(writer.get(), table.columns[c], names[c], widths[c], dateLayout));
    // A write that failed is told by why it failed, not by the library's general words.
    const auto failWrite = [&] {
        failExport(kFormat, staged.failureReason("the file could not be written completely: " +
                                                     std::string(std::strerror(output.error)),
                                                 output.error));
    };
    try {
        check(readstat_begin_writing_sav(writer.get(), &output,
                                         static_cast<long>(table.rows.size())));
        check(readstat_validate_metadata(writer.get()));
        writeRows(writer.get(), table, variables);
        check(readstat_end_writing(writer.get()));
    } catch (const Exception&) {
        if (output.error != 0)
            failWrite();
        throw;
    }
    if (output.error == 0 && (std::fflush(out.get()) != 0 || std::fclose(out.release()) != 0))
        output.error = errno;
    if (output.error != 0)
        failWrite();
    staged.commit();
}

} // namespace tidemark::exporting
