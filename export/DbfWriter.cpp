#include "export/DbfWriter.h"

#include "export/BufferedFile.h"
#include "export/DbfOverBufferedFile.h"
#include "export/ExportFailure.h"
#include "export/FieldNames.h"
#include "export/RecordCells.h"
#include "export/StagedFile.h"
#include "export/TextEncoding.h"
#include "platform/CLocaleScope.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <memory>

#include <shapefil.h>

namespace tidemark::exporting {

namespace {

const std::string kFormat = "dBase";
constexpr int kMaxTextWidth = 254;
// Wider numbers lose digits in the doubles the library writes them through.
constexpr int kMaxNumberWidth = 15;
constexpr std::size_t kMaxFields = 255;

struct Field {
    std::string name;
    char type;
    int width;
};

int digits(std::int64_t value) {
    return static_cast<int>(std::to_string(value).size());
}

// A character field holds a value's digits, so numbers have no range but the field's width.
const RecordLimits kLimits{kMaxFields, RecordNumbers::Digits, RecordDates::Calendar};

int widthLimit(const Field& field) {
    return field.type == 'N' ? kMaxNumberWidth : kMaxTextWidth;
}

// The column's field before its values are seen: as wide as the column.
Field emptyField(const ExportColumn& column, const std::string& name) {
    Field field{name, 'C', std::max(column.width, 1)};
    if (column.kind == ColumnKind::Date)
        field = {name, 'D', 8};
    else if (column.kind == ColumnKind::Integer)
        field.type = 'N';
    field.width = std::min(field.width, widthLimit(field));
    return field;
}

// Widens the field to the cell's value, which must fit a field.
void widen(Field& field, const ExportTable& table, std::size_t r, std::size_t c) {
    const ExportValue& value = checkedRecordValue(table, r, c, kLimits, kFormat);
    int needed = 0;
    if (const auto* text = std::get_if<std::string>(&value))
        needed = static_cast<int>(windows1252Length(*text));
    else if (const auto* number = std::get_if<std::int64_t>(&value))
        needed = digits(*number);
    checkFieldWidth(needed, widthLimit(field), table.columns[c], r, kFormat);
    field.width = std::max(field.width, needed);
}

// Each column's field, as wide as the column or as its widest value.
std::vector<Field> fieldsFor(const ExportTable& table) {
    checkFieldCount(table, kLimits, kFormat);
    const std::vector<std::string> names = shortFieldNames(table.columns, 10, kFormat);
    std::vector<Field> fields;
    for (std::size_t c = 0; c < table.columns.size(); ++c)
        fields.push_back(emptyField(table.columns[c], names[c]));
    checkEachCell(table, [&](std::size_t r, std::size_t c) { widen(fields[c], table, r, c); });
    return fields;
}

// The library's number and date writers go through printf; these give the same bytes, a
// number right-aligned in its field and a date as YYYYMMDD.
std::string rightAligned(std::int64_t number, int width) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    const auto length = static_cast<std::size_t>(end - digits);
    std::string field(static_cast<std::size_t>(width) - std::min(length, std::size_t(width)), ' ');
    return field.append(digits, length);
}

void putDigits(char* out, int value, int count) {
    for (int i = count - 1; i >= 0; --i, value /= 10)
        out[i] = static_cast<char>('0' + value % 10);
}

struct DbfCloser {
    void operator()(DBFInfo* handle) const { DBFClose(handle); }
};

// Puts one record's values into their fields; the column whose value the library refused, or the
// number of fields when it took them all.
std::size_t writeRecord(DBFInfo* dbf, const ExportTable& table, const std::vector<Field>& fields,
                        std::size_t r) {
    const int record = static_cast<int>(r);
    for (std::size_t c = 0; c < fields.size(); ++c) {
        const int index = static_cast<int>(c);
        const ExportValue& value = table.rows[r][c];
        int ok;
        if (const auto* text = std::get_if<std::string>(&value)) {
            ok = DBFWriteStringAttribute(dbf, record, index, toWindows1252(*text).c_str());
        } else if (const auto* number = std::get_if<std::int64_t>(&value)) {
            std::string digits = rightAligned(*number, fields[c].width);
            ok = DBFWriteAttributeDirectly(dbf, record, index, digits.data());
        } else if (const auto* date = std::get_if<ExportDate>(&value)) {
            char digits[9] = {};
            putDigits(digits, date->year, 4);
            putDigits(digits + 4, date->month, 2);
            putDigits(digits + 6, date->day, 2);
            ok = DBFWriteAttributeDirectly(dbf, record, index, digits);
        } else {
            ok = DBFWriteNULLAttribute(dbf, record, index);
        }
        if (!ok)
            return c;
    }
    return fields.size();
}

// Writes the table through the library into `out`; a failed write shows in out.error().
void writeTable(const ExportTable& table, const std::vector<Field>& fields, BufferedFile& out,
                const std::filesystem::path& shown) {
    // Language driver 0x57 marks the text as Windows-1252 for readers.
    std::unique_ptr<DBFInfo, DbfCloser> dbf(createDbfOver(out, "LDID/87"));
    out.checkWritten(shown);
    if (!dbf)
        failExport(kFormat, "the file could not be created");
    // The header's date of last change; the library would otherwise leave a fixed one.
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    ::localtime_r(&now, &today);
    DBFSetLastModifiedDate(dbf.get(), today.tm_year, today.tm_mon + 1, today.tm_mday);
    for (const Field& field : fields)
        if (DBFAddNativeFieldType(dbf.get(), field.name.c_str(), field.type, field.width, 0) < 0) {
            out.checkWritten(shown);
            failExport(kFormat, "the field \"" + field.name + "\" could not be added");
        }
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const std::size_t refused = writeRecord(dbf.get(), table, fields, r);
        out.checkWritten(shown);
        if (refused < fields.size())
            failExport(kFormat, "the value of " + cellName(table.columns[refused], r) +
                                    " could not be written");
    }
}

} // namespace

void DbfWriter::write(const ExportTable& table, const ExportOptions&,
                      const std::filesystem::path& file) const {
    // shapelib formats numbers through the C library, which follows the process locale.
    const CLocaleScope cLocale;
    const std::vector<Field> fields = fieldsFor(table);
    // The library does not report every failed write; a complete file has this size.
    std::uintmax_t recordLength = 1;
    for (const Field& field : fields)
        recordLength += static_cast<std::uintmax_t>(field.width);
    const std::uintmax_t expected =
        32 + 32 * fields.size() + 1 + recordLength * table.rows.size() + 1;
    StagedFile staged(file);
    {
        BufferedFile out(staged.path());
        out.checkWritten(file);
        writeTable(table, fields, out, file);
        out.flush();
        out.checkWritten(file);
        if (static_cast<std::uintmax_t>(out.size()) != expected)
            failExport(kFormat, "the file could not be written completely");
    }
    staged.commit();
}

} // namespace tidemark::exporting
