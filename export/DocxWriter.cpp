/*
 * Writes an export table as a Word document. documentXml builds the body: a fixed-layout table
 * with borders on every edge, column widths from columnWidths, an optional title row, one row per
 * table row, and a landscape page section. write() builds every part first, including the two
 * property parts that name the generator, and only then adds them to a zip archive with libzip.
 * Every text goes through xmlText, which escapes markup and fails the export on characters XML 1.0
 * cannot hold. The archive is written at the StagedFile's path, and commit is reached only after
 * zip_close succeeds.
 */
#include "export/DocxWriter.h"

#include "export/ExportDateText.h"
#include "export/ExportFailure.h"
#include "export/StagedFile.h"
#include "export/TextEncoding.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <zip.h>

namespace tidemark::exporting {

namespace {

// The format name in every failure message, as in "Cannot export to Word: …".
const std::string kFormat = "Word";
// Landscape letter page with half-inch margins, in twentieths of a point.
constexpr int kPageWidth = 15840, kPageHeight = 12240, kMargin = 720;

// The [Content_Types].xml part: each Override names a part that write() must add under exactly
// that name, and every other .xml part falls back to the plain application/xml default.
const char* const kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>)"
    R"(<Override PartName="/docProps/app.xml" ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/>)"
    R"(</Types>)";

// The package's root relationships: rId1 marks the main document and rId2 and rId3 the two
// property parts; each Target must match a part name in write().
const char* const kPackageRelationships =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" Target="docProps/app.xml"/>)"
    R"(</Relationships>)";

// Escapes text for XML; characters XML 1.0 cannot hold fail the export, as Word refuses a
// document holding them.
std::string xmlText(const std::string& text, const std::string& where) {
    // Every code point is checked before it is appended, so the first forbidden one aborts the
    // export. For example, "a<b" becomes "a&lt;b". The apostrophe is left as it is, since this
    // text only ever lands in element content.
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : decodeText(text)) {
        // Rejected: every code point below 0x20 except tab, LF and CR, plus U+FFFE and U+FFFF.
        // U+0001 fails here, while a tab passes.
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF)
            failExport(kFormat, where + " holds a control character a document cannot hold");
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            appendUtf8(out, c);
    }
    return out;
}

// `text` must already be escaped. The width is in twentieths of a point (dxa). Zero spacing before
// and after keeps rows tight, w:sz 18 is in half-points, and xml:space="preserve" keeps leading
// and trailing blanks.
std::string cellXml(const std::string& text, int width, const char* alignment, bool bold) {
    std::string xml = "<w:tc><w:tcPr><w:tcW w:w=\"" + std::to_string(width) +
                      "\" w:type=\"dxa\"/></w:tcPr><w:p><w:pPr><w:spacing w:before=\"0\" "
                      "w:after=\"0\"/><w:jc w:val=\"" +
                      alignment + "\"/></w:pPr><w:r><w:rPr>" + (bold ? "<w:b/>" : "") +
                      "<w:sz w:val=\"18\"/></w:rPr><w:t xml:space=\"preserve\">" + text +
                      "</w:t></w:r></w:p></w:tc>";
    return xml;
}

// Narrow columns (dates, numbers) get the room their text needs; the wide ones share the rest
// of the line in proportion to their widths, so nothing narrow wraps inside a word.
std::vector<int> columnWidths(const std::vector<ExportColumn>& columns, int textWidth) {
    // Worked example with tidemarkColumns on the 14400-wide line: Date is max(10,4)*110+230 =
    // 1330, Rank and Page are 8*110+230 = 1110 each, so narrowTotal is 3550. URL, Search Engine
    // and Search Term are wide, giving wideChars 158.
    constexpr int kNarrow = 16, kCharWidth = 110, kCellMargins = 230;
    std::vector<int> widths(columns.size(), 0);
    int narrowTotal = 0, wideChars = 0;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        // A width below 1 counts as 1, so no column gets zero room and no divisor below is zero.
        const int chars = std::max(columns[c].width, 1);
        if (chars <= kNarrow) {
            // The title's character count also counts, so a narrow column never gets less room
            // than its title needs.
            const int natural =
                std::max(chars, static_cast<int>(characterCount(columns[c].title))) * kCharWidth +
                kCellMargins;
            widths[c] = natural;
            narrowTotal += natural;
        } else {
            wideChars += chars;
        }
    }
    const int rest = textWidth - narrowTotal;
    // The fallback applies when the narrow columns leave less than a quarter of the line; here
    // that means rest is below 3600. In the example, rest is 10850, so the fallback is not taken.
    if (rest < textWidth / 4) {
        // Too many narrow columns for the line: everything in proportion instead.
        int total = 0;
        for (const ExportColumn& column : columns)
            total += std::max(column.width, 1);
        for (std::size_t c = 0; c < columns.size(); ++c)
            widths[c] = std::max(columns[c].width, 1) * textWidth / std::max(total, 1);
        return widths;
    }
    // Only wide columns are still 0 here, because a narrow one is at least 1*110+230 = 340.
    // Example: URL gets 64*10850/158 = 4394 and Search Engine gets 2060. Integer division leaves
    // the sum 2 short of 14400.
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (widths[c] == 0)
            widths[c] = std::max(columns[c].width, 1) * rest / std::max(wideChars, 1);
    return widths;
}

std::string documentXml(const ExportTable& table, const ExportOptions& options) {
    // 15840 - 2*720 = 14400 twentieths of a point of usable line.
    const int textWidth = kPageWidth - 2 * kMargin;
    const std::vector<int> widths = columnWidths(table.columns, textWidth);

    std::string xml =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        "\n"
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)";
    xml += "<w:tbl><w:tblPr><w:tblW w:w=\"" + std::to_string(textWidth) +
           "\" w:type=\"dxa\"/><w:tblBorders>";
    // The same single black line goes on the four outer edges and between all rows and columns.
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        xml += std::string("<w:") + side +
               " w:val=\"single\" w:sz=\"4\" w:space=\"0\" "
               "w:color=\"000000\"/>";
    // Fixed layout makes Word use the grid widths below instead of fitting the columns to their
    // content.
    xml += "</w:tblBorders><w:tblLayout w:type=\"fixed\"/></w:tblPr><w:tblGrid>";
    for (const int width : widths)
        xml += "<w:gridCol w:w=\"" + std::to_string(width) + "\"/>";
    xml += "</w:tblGrid>";
    if (options.AddTitle) {
        // tblHeader makes the title row repeat at the top of every page the table spans.
        xml += "<w:tr><w:trPr><w:tblHeader/></w:trPr>";
        for (std::size_t c = 0; c < table.columns.size(); ++c)
            xml += cellXml(xmlText(table.columns[c].title, "the title of a column"), widths[c],
                           "center", true);
        xml += "</w:tr>";
    }
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        xml += "<w:tr>";
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            const ExportColumn& column = table.columns[c];
            // A short row or a value of the wrong kind fails the export before any text for the
            // cell is made.
            const ExportValue& value = checkedValue(table, r, c, kFormat);
            // An empty value leaves `text` empty, giving an empty cell. Integers need no escaping,
            // since they hold only digits and a minus sign.
            std::string text;
            if (const auto* s = std::get_if<std::string>(&value))
                text = xmlText(*s, "the text of " + cellName(column, r));
            else if (const auto* number = std::get_if<std::int64_t>(&value))
                text = std::to_string(*number);
            else if (const auto* date = std::get_if<ExportDate>(&value))
                text =
                    xmlText(dateText(*date, options.Formats), "the date of " + cellName(column, r));
            // The column's rightAligned flag picks the alignment for data cells; titles above are
            // always centred and bold.
            xml += cellXml(text, widths[c], column.rightAligned ? "right" : "left", false);
        }
        xml += "</w:tr>";
    }
    // The section's page is 15840 by 12240 with the landscape orientation. It has kMargin on all
    // four sides and no header, footer or gutter distance.
    xml += "</w:tbl><w:p/><w:sectPr><w:pgSz w:w=\"" + std::to_string(kPageWidth) + "\" w:h=\"" +
           std::to_string(kPageHeight) + "\" w:orient=\"landscape\"/><w:pgMar w:top=\"" +
           std::to_string(kMargin) + "\" w:right=\"" + std::to_string(kMargin) + "\" w:bottom=\"" +
           std::to_string(kMargin) + "\" w:left=\"" + std::to_string(kMargin) +
           "\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
    return xml;
}

// A deleter that calls zip_discard, which frees the archive without writing it. A throw from
// failExport while the pointer still owns the archive therefore leaves nothing written by libzip.
struct ZipDiscarder {
    void operator()(zip_t* archive) const {
        if (archive)
            zip_discard(archive);
    }
};

// The system's error number behind a failure of libzip, or 0 when it was not the system's.
int systemError(zip_error_t* error) {
    // The system error number is used only when libzip reports ZIP_ET_SYS, meaning the error came
    // from the operating system.
    return zip_error_system_type(error) == ZIP_ET_SYS ? zip_error_code_system(error) : 0;
}

} // namespace

void DocxWriter::write(const ExportTable& table, const ExportOptions& options,
                       const std::filesystem::path& file) const {
    // The generator is escaped once and used in both property parts. A forbidden character in it
    // fails the export before any file exists.
    const std::string generator = xmlText(options.KeyGenerator, "the generator text");
    // All parts, including the whole document XML, are built and checked here, before the archive
    // is opened. A bad cell therefore fails the export without creating a file.
    std::vector<std::pair<const char*, std::string>> parts = {
        {"[Content_Types].xml", kContentTypes},
        {"_rels/.rels", kPackageRelationships},
        {"docProps/app.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         "\n"
         R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"><Application>)" +
             generator + "</Application></Properties>"},
        {"docProps/core.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         "\n"
         R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:creator>)" +
             generator + "</dc:creator></cp:coreProperties>"},
        {"word/document.xml", documentXml(table, options)},
    };

    // The archive is created at the staged path, not at `file`; only commit() at the end hands it
    // over.
    StagedFile staged(file);
    int error = 0;
    std::unique_ptr<zip_t, ZipDiscarder> archive(
        zip_open(staged.path().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!archive)
        failExport(kFormat, "the file could not be created");
    for (const auto& [name, bytes] : parts) {
        // With freep 0, libzip neither copies nor frees the bytes; it reads them from `parts`
        // later.
        zip_source_t* source = zip_source_buffer(archive.get(), bytes.data(), bytes.size(), 0);
        // On success zip_file_add takes over the source. On failure the source is still ours,
        // hence the free before failing.
        if (!source || zip_file_add(archive.get(), name, source, ZIP_FL_ENC_UTF_8) < 0) {
            if (source)
                zip_source_free(source);
            failExport(kFormat, zip_strerror(archive.get()));
        }
    }
    // The buffers are read when the archive is closed, so `parts` outlives this call.
    if (zip_close(archive.get()) != 0)
        failExport(kFormat, staged.failureReason(zip_strerror(archive.get()),
                                                 systemError(zip_get_error(archive.get()))));
    // A successful zip_close has already freed the archive, so the deleter must not discard it
    // again. After a failed close, the deleter still owns it and discards it when failExport
    // throws.
    archive.release();
    // Commit happens only after the archive has been completely written and closed.
    staged.commit();
}

} // namespace tidemark::exporting
