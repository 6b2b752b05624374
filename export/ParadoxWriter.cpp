#include "export/ParadoxWriter.h"

#include "export/BufferedFile.h"
#include "export/ExportFailure.h"
#include "export/FieldNames.h"
#include "export/RecordCells.h"
#include "export/StagedFile.h"
#include "export/TextEncoding.h"
#include "platform/CLocaleScope.h"
#include "platform/files/AtomicFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

// pxlib's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

namespace tidemark::exporting {

namespace {

const std::string kFormat = "Paradox";
constexpr int kMaxAlpha = 255;
constexpr std::size_t kMaxName = 25;
constexpr std::size_t kMaxFields = 255;
// The header's field for the table's name holds 261 bytes, the last a NUL.
constexpr std::size_t kMaxTableName = 260;
// Paradox counts days from 1 January of the year 1 as day 1; pxlib's day numbers are Julian.
constexpr long kParadoxDayOffset = 1721425;

struct Field {
    std::string name;
    char type;
    int length;
};

// pxlib reports problems through this handler; the last error explains a failed call.
void keepError(pxdoc_t*, int type, const char* message, void* data) {
    if (type != PX_Warning)
        *static_cast<std::string*>(data) = message && *message ? message : "unknown error";
}

void bootOnce() {
    static std::once_flag booted;
    std::call_once(booted, PX_boot);
}

struct StreamCloser {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using Stream = std::unique_ptr<std::FILE, StreamCloser>;

BufferedFile& imageOf(pxdoc_t* document) {
    return *static_cast<BufferedFile*>(document->px_stream->s.stream);
}

std::size_t readImage(pxdoc_t* document, pxstream_t*, std::size_t size, void* buffer) {
    return imageOf(document).read(buffer, size);
}

int seekImage(pxdoc_t* document, pxstream_t*, long offset, int whence) {
    return imageOf(document).seek(offset, whence) ? 0 : -1;
}

long tellImage(pxdoc_t* document, pxstream_t*) {
    return static_cast<long>(imageOf(document).tell());
}

std::size_t writeImage(pxdoc_t* document, pxstream_t*, std::size_t size, void* buffer) {
    return imageOf(document).write(buffer, size);
}

// pxlib reads and writes through the document's functions, which by default go through a cache
// of one data block to the stream's, and those through stdio. These reach the buffered file
// directly, as each call costs more than its work: the library writes the header a byte at a time
// after every record and each new data block a byte at a time. The bytes written are the same;
// the block cache only held them back.
void useImage(pxdoc_t* document, BufferedFile& image) {
    pxstream_t* stream = document->px_stream;
    stream->type = pxfIOStream;
    stream->s.stream = &image;
    stream->read = document->read = readImage;
    stream->seek = document->seek = seekImage;
    stream->tell = document->tell = tellImage;
    stream->write = document->write = writeImage;
}

// Reads the written table back with pxlib, since closing it reports no failed write.
bool holdsRecords(const std::filesystem::path& file, std::size_t expected) {
    const Stream stream(std::fopen(file.c_str(), "rb"));
    if (!stream)
        return false;
    pxdoc_t* document = PX_new3(keepError, nullptr, nullptr, nullptr, nullptr);
    if (!document)
        return false;
    std::string ignored;
    document->errorhandler_user_data = &ignored;
    const bool ok = PX_open_fp(document, stream.get()) == 0 &&
                    PX_get_num_records(document) == static_cast<int>(expected);
    PX_close(document);
    PX_delete(document);
    return ok;
}

const RecordLimits kLimits{kMaxFields, RecordNumbers::LongInteger, RecordDates::Calendar};

// The column's field before its values are seen; an alpha field as wide as the column.
Field emptyField(const ExportColumn& column, const std::string& name) {
    if (column.kind == ColumnKind::Date)
        return {name, pxfDate, 4};
    if (column.kind == ColumnKind::Integer)
        return {name, pxfLong, 4};
    return {name, pxfAlpha, std::clamp(column.width, 1, kMaxAlpha)};
}

// Widens an alpha field to the cell's text, which must fit a field.
void widen(Field& field, const ExportTable& table, std::size_t r, std::size_t c) {
    const ExportValue& value = checkedRecordValue(table, r, c, kLimits, kFormat);
    if (const auto* text = std::get_if<std::string>(&value)) {
        const std::size_t length = windows1252Length(*text);
        checkAlphaLength(length, kMaxAlpha, table.columns[c], r, kFormat);
        field.length = std::max(field.length, static_cast<int>(length));
    }
}

// Each column's field; an alpha field as wide as the column or as its longest text.
std::vector<Field> fieldsFor(const ExportTable& table) {
    checkFieldCount(table, kLimits, kFormat);
    const std::vector<std::string> names = shortFieldNames(table.columns, kMaxName, kFormat);
    std::vector<Field> fields;
    for (std::size_t c = 0; c < table.columns.size(); ++c)
        fields.push_back(emptyField(table.columns[c], names[c]));
    checkEachCell(table, [&](std::size_t r, std::size_t c) { widen(fields[c], table, r, c); });
    return fields;
}

struct DocumentCloser {
    bool created = false;
    void operator()(pxdoc_t* document) const {
        if (created)
            PX_close(document);
        PX_delete(document);
    }
};

// A table being written: pxlib's document on a stream over the staged file, and the last error
// pxlib reported. A failed write to the file is reported as such, before pxlib's words for it.
class Table final {
public:
    Table(const StagedFile& staged, const std::filesystem::path& shown)
        : shown_(shown), image_(staged.path()), stream_(image_.openStream()),
          document_(PX_new3(keepError, nullptr, nullptr, nullptr, &error_), closer_) {
        image_.checkWritten(shown_);
        if (!stream_ || !document_)
            failExport(kFormat, "the table could not be created");
    }

    void create(const std::vector<Field>& fields);
    void putRecords(const ExportTable& table, const std::vector<Field>& fields);
    void finish(const std::filesystem::path& staged, std::size_t records);

private:
    [[noreturn]] void fail(const std::string& otherwise) {
        image_.checkWritten(shown_);
        failExport(kFormat, error_.empty() ? otherwise : error_);
    }
    void fillRecord(std::vector<char>& record, const ExportRow& row,
                    const std::vector<Field>& fields);

    std::filesystem::path shown_;
    BufferedFile image_;
    Stream stream_;
    std::string error_;
    DocumentCloser closer_;
    std::unique_ptr<pxdoc_t, DocumentCloser&> document_;
};

void Table::create(const std::vector<Field>& fields) {
    pxdoc_t* document = document_.get();
    // pxlib frees the field list and its names when the table is closed.
    auto* list = static_cast<pxfield_t*>(
        document->malloc(document, sizeof(pxfield_t) * fields.size(), "field list"));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        list[i].px_fname = PX_strdup(document, fields[i].name.c_str());
        list[i].px_ftype = fields[i].type;
        list[i].px_flen = fields[i].length;
        list[i].px_fdc = 0;
    }
    if (PX_create_fp(document, list, static_cast<int>(fields.size()), stream_.get(),
                     pxfFileTypNonIndexDB) < 0)
        fail("the table could not be created");
    closer_.created = true;
    // The library takes a FILE* to create the table; after the first header it is left behind.
    const long position = std::ftell(stream_.get());
    if (position < 0 || std::fflush(stream_.get()) != 0 || !image_.seek(position, SEEK_SET)) {
        image_.checkWritten(shown_);
        failExport(kFormat, "the table could not be created");
    }
    useImage(document, image_);
    // pxlib leaves the header's referential-integrity flag unset, so it would carry whatever the
    // memory held; the header is written again with the table's name at the end.
    document->px_head->px_refintegrity = 0;
    // pxlib writes the header again after every record and pads the table's name to its field a
    // byte at a time: a placeholder that fills the field spares those writes, and the name goes
    // in once the records are written.
    PX_set_parameter(document, "tablename", std::string(kMaxTableName, 'T').c_str());
}

void Table::fillRecord(std::vector<char>& record, const ExportRow& row,
                       const std::vector<Field>& fields) {
    pxdoc_t* document = document_.get();
    // A field left all zeros is empty in Paradox.
    std::fill(record.begin(), record.end(), '\0');
    int offset = 0;
    for (std::size_t c = 0; c < fields.size(); ++c) {
        char* data = record.data() + offset;
        const ExportValue& value = row[c];
        if (const auto* text = std::get_if<std::string>(&value); text && !text->empty())
            PX_put_data_alpha(document, data, fields[c].length, toWindows1252(*text).data());
        else if (const auto* number = std::get_if<std::int64_t>(&value))
            PX_put_data_long(document, data, 4, static_cast<int>(*number));
        else if (const auto* date = std::get_if<ExportDate>(&value))
            PX_put_data_long(
                document, data, 4,
                static_cast<int>(PX_GregorianToSdn(date->year, date->month, date->day) -
                                 kParadoxDayOffset));
        offset += fields[c].length;
    }
}

void Table::putRecords(const ExportTable& table, const std::vector<Field>& fields) {
    std::vector<char> record(static_cast<std::size_t>(PX_get_recordsize(document_.get())));
    for (const ExportRow& row : table.rows) {
        fillRecord(record, row, fields);
        if (PX_put_record(document_.get(), record.data()) < 0)
            fail("a record could not be written");
    }
}

void Table::finish(const std::filesystem::path& staged, std::size_t records) {
    PX_set_parameter(document_.get(), "tablename", shown_.stem().string().c_str());
    image_.checkWritten(shown_);
    if (!error_.empty())
        failExport(kFormat, error_);
    document_.reset();
    stream_.reset();
    image_.flush();
    image_.checkWritten(shown_);
    if (!error_.empty() || !holdsRecords(staged, records))
        fail("the table could not be written completely");
}

} // namespace

void ParadoxWriter::write(const ExportTable& table, const ExportOptions&,
                          const std::filesystem::path& file) const {
    // pxlib formats numbers through the C library, which follows the process locale.
    const CLocaleScope cLocale;
    const std::vector<Field> fields = fieldsFor(table);
    bootOnce();
    // pxlib rewrites the whole header, a byte at a time, after every record and seeks for each
    // part: the table goes through a few blocks held in memory.
    StagedFile staged(file);
    {
        Table written(staged, file);
        written.create(fields);
        written.putRecords(table, fields);
        written.finish(staged.path(), table.rows.size());
    }
    staged.commit();
}

} // namespace tidemark::exporting
