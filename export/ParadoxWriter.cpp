#include "export/ParadoxWriter.h"

#include "export/CalendarDays.h"
#include "export/ExportFailure.h"
#include "export/FieldNames.h"
#include "export/MemoryFile.h"
#include "export/TextEncoding.h"
#include "platform/CLocaleScope.h"
#include "platform/files/AtomicFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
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

MemoryFile& imageOf(pxdoc_t* document) {
    return *static_cast<MemoryFile*>(document->px_stream->s.stream);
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
// of one data block to the stream's, and those through stdio. These reach the image directly, as
// each call costs more than its work: the library writes the header a byte at a time after every
// record and each new data block a byte at a time. The bytes written are the same; the block
// cache only held them back.
void useImage(pxdoc_t* document, MemoryFile& image) {
    pxstream_t* stream = document->px_stream;
    stream->type = pxfIOStream;
    stream->s.stream = &image;
    stream->read = document->read = readImage;
    stream->seek = document->seek = seekImage;
    stream->tell = document->tell = tellImage;
    stream->write = document->write = writeImage;
}

// Reads the written table back with pxlib, since closing it reports no failed write.
bool holdsRecords(std::string_view image, std::size_t expected) {
    const Stream stream(::fmemopen(const_cast<char*>(image.data()), image.size(), "r"));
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

struct DocumentCloser {
    bool created = false;
    void operator()(pxdoc_t* document) const {
        if (created)
            PX_close(document);
        PX_delete(document);
    }
};

} // namespace

void ParadoxWriter::write(const ExportTable& table, const ExportOptions&,
                          const std::filesystem::path& file) const {
    // pxlib formats numbers through the C library, which follows the process locale.
    const CLocaleScope cLocale;
    if (table.columns.size() > kMaxFields)
        failExport(kFormat, "a table holds at most 255 fields");
    const std::vector<std::string> names = shortFieldNames(table.columns, kMaxName, kFormat);
    std::vector<Field> fields;
    std::vector<std::vector<std::string>> texts(table.rows.size(),
                                                std::vector<std::string>(table.columns.size()));
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        const ExportColumn& column = table.columns[c];
        Field field{names[c], pxfAlpha, std::clamp(column.width, 1, kMaxAlpha)};
        if (column.kind == ColumnKind::Date)
            field = {names[c], pxfDate, 4};
        else if (column.kind == ColumnKind::Integer)
            field = {names[c], pxfLong, 4};
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            const ExportValue& value = checkedValue(table, r, c, kFormat);
            if (const auto* text = std::get_if<std::string>(&value)) {
                checkNoNul(*text, column, r, kFormat);
                texts[r][c] = toWindows1252(*text);
                if (texts[r][c].size() > static_cast<std::size_t>(kMaxAlpha))
                    failExport(kFormat, "the text of " + cellName(column, r) +
                                            " is longer than the 255 characters a field holds");
                field.length = std::max(field.length, static_cast<int>(texts[r][c].size()));
            } else if (const auto* number = std::get_if<std::int64_t>(&value);
                       number && (*number > std::numeric_limits<std::int32_t>::max() ||
                                  *number <= std::numeric_limits<std::int32_t>::min())) {
                failExport(kFormat, "the number of " + cellName(column, r) +
                                        " does not fit a long integer field");
            } else if (const auto* date = std::get_if<ExportDate>(&value);
                       date && !isCalendarDate(*date)) {
                failExport(kFormat, "the date of " + cellName(column, r) + " is not a valid date");
            }
        }
        fields.push_back(field);
    }

    bootOnce();
    // pxlib rewrites the whole header, a byte at a time, after every record and seeks for each
    // part: the table is built in memory and written out once.
    MemoryFile image;
    Stream stream(image.openStream());
    if (!stream)
        failExport(kFormat, "the table could not be created");
    std::string error;
    DocumentCloser closer;
    std::unique_ptr<pxdoc_t, DocumentCloser&> document(
        PX_new3(keepError, nullptr, nullptr, nullptr, &error), closer);
    if (!document)
        failExport(kFormat, "the table could not be created");
    // pxlib frees the field list and its names when the table is closed.
    auto* list = static_cast<pxfield_t*>(
        document->malloc(document.get(), sizeof(pxfield_t) * fields.size(), "field list"));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        list[i].px_fname = PX_strdup(document.get(), fields[i].name.c_str());
        list[i].px_ftype = fields[i].type;
        list[i].px_flen = fields[i].length;
        list[i].px_fdc = 0;
    }
    if (PX_create_fp(document.get(), list, static_cast<int>(fields.size()), stream.get(),
                     pxfFileTypNonIndexDB) < 0)
        failExport(kFormat, error.empty() ? "the table could not be created" : error);
    closer.created = true;
    // The library takes a FILE* to create the table; after the first header it is left behind.
    const long position = std::ftell(stream.get());
    if (position < 0 || std::fflush(stream.get()) != 0 || !image.seek(position, SEEK_SET))
        failExport(kFormat, "the table could not be created");
    useImage(document.get(), image);
    // The table's size is known: room for it up front spares copies while it grows.
    const std::size_t blockSize =
        static_cast<std::size_t>(document->px_head->px_maxtablesize) * 0x400;
    const std::size_t perBlock =
        (blockSize - 6) / static_cast<std::size_t>(PX_get_recordsize(document.get()));
    image.reserve(static_cast<std::size_t>(document->px_head->px_headersize) +
                  (table.rows.size() + perBlock - 1) / perBlock * blockSize);
    // pxlib leaves the header's referential-integrity flag unset, so it would carry whatever the
    // memory held; the header is written again with the table's name below.
    document->px_head->px_refintegrity = 0;
    // pxlib writes the header again after every record and pads the table's name to its field a
    // byte at a time: a placeholder that fills the field spares those writes, and the name goes
    // in once the records are written.
    PX_set_parameter(document.get(), "tablename", std::string(kMaxTableName, 'T').c_str());

    const int recordSize = PX_get_recordsize(document.get());
    std::vector<char> record(static_cast<std::size_t>(recordSize));
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        // A field left all zeros is empty in Paradox.
        std::fill(record.begin(), record.end(), '\0');
        int offset = 0;
        for (std::size_t c = 0; c < fields.size(); ++c) {
            char* data = record.data() + offset;
            const ExportValue& value = table.rows[r][c];
            if (std::holds_alternative<std::string>(value) && !texts[r][c].empty())
                PX_put_data_alpha(document.get(), data, fields[c].length, texts[r][c].data());
            else if (const auto* number = std::get_if<std::int64_t>(&value))
                PX_put_data_long(document.get(), data, 4, static_cast<int>(*number));
            else if (const auto* date = std::get_if<ExportDate>(&value))
                PX_put_data_long(
                    document.get(), data, 4,
                    static_cast<int>(PX_GregorianToSdn(date->year, date->month, date->day) -
                                     kParadoxDayOffset));
            offset += fields[c].length;
        }
        if (PX_put_record(document.get(), record.data()) < 0)
            failExport(kFormat, error.empty() ? "a record could not be written" : error);
    }
    PX_set_parameter(document.get(), "tablename", file.stem().string().c_str());
    if (!error.empty())
        failExport(kFormat, error);
    document.reset();
    if (!error.empty() || !holdsRecords(image.bytes(), table.rows.size()))
        failExport(kFormat, error.empty() ? "the table could not be written completely" : error);
    writeFileAtomically(file, image.bytes());
}

} // namespace tidemark::exporting
