#include "export/DbfWriter.h"

#include "export/CalendarDays.h"
#include "export/ExportFailure.h"
#include "export/FieldNames.h"
#include "export/MemoryFile.h"
#include "export/TextEncoding.h"
#include "platform/CLocaleScope.h"
#include "platform/files/AtomicFile.h"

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

std::vector<Field> fieldsFor(const ExportTable& table,
                             std::vector<std::vector<std::string>>& texts) {
    if (table.columns.size() > kMaxFields)
        failExport(kFormat, "a table holds at most 255 fields");
    const std::vector<std::string> names = shortFieldNames(table.columns, 10, kFormat);
    std::vector<Field> fields;
    texts.assign(table.rows.size(), std::vector<std::string>(table.columns.size()));
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        const ExportColumn& column = table.columns[c];
        Field field{names[c], 'C', std::max(column.width, 1)};
        if (column.kind == ColumnKind::Date) {
            field = {names[c], 'D', 8};
        } else if (column.kind == ColumnKind::Integer) {
            field.type = 'N';
        }
        const int limit = field.type == 'N' ? kMaxNumberWidth : kMaxTextWidth;
        field.width = std::min(field.width, limit);
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            const ExportValue& value = checkedValue(table, r, c, kFormat);
            int needed = 0;
            if (const auto* text = std::get_if<std::string>(&value)) {
                checkNoNul(*text, column, r, kFormat);
                texts[r][c] = toWindows1252(*text);
                needed = static_cast<int>(texts[r][c].size());
            } else if (const auto* number = std::get_if<std::int64_t>(&value)) {
                needed = digits(*number);
            } else if (const auto* date = std::get_if<ExportDate>(&value);
                       date && !isCalendarDate(*date)) {
                failExport(kFormat, "the date of " + cellName(column, r) + " is not a valid date");
            }
            if (needed > limit)
                failExport(kFormat, "the value of " + cellName(column, r) + " needs " +
                                        std::to_string(needed) + " characters; a field holds " +
                                        std::to_string(limit));
            field.width = std::max(field.width, needed);
        }
        fields.push_back(field);
    }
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

// The library's hooks carry no data of their own: the file being created is found through this
// while DBFCreateLL opens it; afterwards the library holds the handle FOpen returned.
thread_local MemoryFile* creating = nullptr;

MemoryFile* memoryFile(SAFile file) {
    return reinterpret_cast<MemoryFile*>(file);
}

// Hooks that keep the whole file in memory: the library seeks and writes once per record and
// rewrites the header at the end, each a system call on a real file.
SAHooks memoryHooks() {
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.FOpen = [](const char*, const char* access) -> SAFile {
        // Only the table itself is opened: the language driver below needs no code page file.
        if (creating == nullptr)
            return nullptr;
        if (access[0] == 'w')
            creating->truncate();
        creating->seek(0, SEEK_SET);
        return reinterpret_cast<SAFile>(creating);
    };
    hooks.FRead = [](void* buffer, SAOffset size, SAOffset count, SAFile file) -> SAOffset {
        return size == 0 ? 0 : memoryFile(file)->read(buffer, size * count) / size;
    };
    hooks.FWrite = [](void* buffer, SAOffset size, SAOffset count, SAFile file) -> SAOffset {
        return size == 0 ? 0 : memoryFile(file)->write(buffer, size * count) / size;
    };
    hooks.FSeek = [](SAFile file, SAOffset offset, int whence) -> SAOffset {
        return memoryFile(file)->seek(static_cast<long long>(offset), whence) ? 0 : 1;
    };
    hooks.FTell = [](SAFile file) -> SAOffset {
        return static_cast<SAOffset>(memoryFile(file)->tell());
    };
    hooks.FFlush = [](SAFile) { return 0; };
    hooks.FClose = [](SAFile) { return 0; };
    hooks.Remove = [](const char*) { return 0; };
    // Failures show in the size check; the library would print them.
    hooks.Error = [](const char*) {};
    return hooks;
}

} // namespace

void DbfWriter::write(const ExportTable& table, const ExportOptions&,
                      const std::filesystem::path& file) const {
    // shapelib formats numbers through the C library, which follows the process locale.
    const CLocaleScope cLocale;
    std::vector<std::vector<std::string>> texts;
    const std::vector<Field> fields = fieldsFor(table, texts);
    // The library does not report every failed write; a complete file has this size.
    std::uintmax_t recordLength = 1;
    for (const Field& field : fields)
        recordLength += static_cast<std::uintmax_t>(field.width);
    const std::uintmax_t expected =
        32 + 32 * fields.size() + 1 + recordLength * table.rows.size() + 1;
    MemoryFile image;
    image.reserve(expected);
    {
        // Language driver 0x57 marks the text as Windows-1252 for readers.
        SAHooks hooks = memoryHooks();
        creating = &image;
        std::unique_ptr<DBFInfo, DbfCloser> dbf(DBFCreateLL("table.dbf", "LDID/87", &hooks));
        creating = nullptr;
        if (!dbf)
            failExport(kFormat, "the file could not be created");
        // The header's date of last change; the library would otherwise leave a fixed one.
        const std::time_t now = std::time(nullptr);
        std::tm today{};
        ::localtime_r(&now, &today);
        DBFSetLastModifiedDate(dbf.get(), today.tm_year, today.tm_mon + 1, today.tm_mday);
        for (const Field& field : fields)
            if (DBFAddNativeFieldType(dbf.get(), field.name.c_str(), field.type, field.width, 0) <
                0)
                failExport(kFormat, "the field \"" + field.name + "\" could not be added");
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            const int record = static_cast<int>(r);
            for (std::size_t c = 0; c < fields.size(); ++c) {
                const int index = static_cast<int>(c);
                const ExportValue& value = table.rows[r][c];
                int ok;
                if (std::holds_alternative<std::string>(value)) {
                    ok = DBFWriteStringAttribute(dbf.get(), record, index, texts[r][c].c_str());
                } else if (const auto* number = std::get_if<std::int64_t>(&value)) {
                    std::string text = rightAligned(*number, fields[c].width);
                    ok = DBFWriteAttributeDirectly(dbf.get(), record, index, text.data());
                } else if (const auto* date = std::get_if<ExportDate>(&value)) {
                    char text[9] = {};
                    putDigits(text, date->year, 4);
                    putDigits(text + 4, date->month, 2);
                    putDigits(text + 6, date->day, 2);
                    ok = DBFWriteAttributeDirectly(dbf.get(), record, index, text);
                } else {
                    ok = DBFWriteNULLAttribute(dbf.get(), record, index);
                }
                if (!ok)
                    failExport(kFormat, "the value of " + cellName(table.columns[c], r) +
                                            " could not be written");
            }
        }
    }
    if (image.bytes().size() != expected)
        failExport(kFormat, "the file could not be written completely");
    writeFileAtomically(file, image.bytes());
}

} // namespace tidemark::exporting
