/*
 * Checks the format table from `exportFormats` against a fixed list of nineteen entries, position
 * by position: the format value, name, extension and kind, and the concrete class of the writer
 * `makeWriter` builds. By comparing addresses it also checks that `formatEntry` returns the
 * element of the same table rather than a separate entry. The list's order is the order the wizard
 * shows, so inserting or moving a format means changing this list to match.
 */
#include "exportwizard/ExportFormats.h"

#include "export/AccessWriter.h"
#include "export/DbfWriter.h"
#include "export/DelimitedTextWriter.h"
#include "export/DifWriter.h"
#include "export/DocxWriter.h"
#include "export/HtmlWriter.h"
#include "export/LdifWriter.h"
#include "export/ParadoxWriter.h"
#include "export/QuattroWriter.h"
#include "export/RtfWriter.h"
#include "export/SavWriter.h"
#include "export/SqlWriter.h"
#include "export/SylkWriter.h"
#include "export/WksWriter.h"
#include "export/XlsWriter.h"
#include "export/XlsxWriter.h"
#include "export/XmlWriter.h"
#include "exportwizard/ClipboardWriter.h"
#include "exportwizard/PdfWriter.h"

#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include <gtest/gtest.h>

namespace tidemark {
namespace {

using exporting::ExportFormat;
namespace writers = exporting;

// One expected entry. `std::type_index` lets the writer's `typeid` be stored in a struct and
// compared with `==`.
struct Expected {
    ExportFormat format;
    std::string name;
    std::string extension;
    std::type_index writer;
};

// The nineteen formats in the wizard's order, each with its name, extension and writer class.
TEST(ExportFormats, EachFormatHasItsNameExtensionKindAndWriter) {
    // Only Clipboard has an empty extension. The rest name the file suffix each writer's files
    // get.
    const std::vector<Expected> expected = {
        {ExportFormat::Paradox, "Paradox", "db", typeid(writers::ParadoxWriter)},
        {ExportFormat::dBase, "dBase", "dbf", typeid(writers::DbfWriter)},
        {ExportFormat::Text, "Text", "txt", typeid(writers::DelimitedTextWriter)},
        {ExportFormat::HTML, "HTML", "html", typeid(writers::HtmlWriter)},
        {ExportFormat::XLS, "XLS", "xls", typeid(writers::XlsWriter)},
        {ExportFormat::Excel, "Excel", "xlsx", typeid(writers::XlsxWriter)},
        {ExportFormat::Word, "Word", "docx", typeid(writers::DocxWriter)},
        {ExportFormat::SYLK, "SYLK", "slk", typeid(writers::SylkWriter)},
        {ExportFormat::DIF, "DIF", "dif", typeid(writers::DifWriter)},
        {ExportFormat::WKS, "WKS", "wk1", typeid(writers::WksWriter)},
        {ExportFormat::Quattro, "Quattro", "wq1", typeid(writers::QuattroWriter)},
        {ExportFormat::SQL, "SQL", "sql", typeid(writers::SqlWriter)},
        {ExportFormat::XML, "XML", "xml", typeid(writers::XmlWriter)},
        {ExportFormat::Access, "Access", "mdb", typeid(writers::AccessWriter)},
        {ExportFormat::Clipboard, "Clipboard", "", typeid(ClipboardWriter)},
        {ExportFormat::RTF, "RTF", "rtf", typeid(writers::RtfWriter)},
        {ExportFormat::SPSS, "SPSS", "sav", typeid(writers::SavWriter)},
        {ExportFormat::PDF, "PDF", "pdf", typeid(PdfWriter)},
        {ExportFormat::LDIF, "LDIF", "ldif", typeid(writers::LdifWriter)},
    };
    const auto formats = exportFormats();
    // Asserted rather than expected, so the loop below never indexes past either list.
    ASSERT_EQ(formats.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(formats[i].format, e.format);
        // The entry `formatEntry` finds must be, by address, the element at the same position in
        // `exportFormats`, so both lookups read one table.
        EXPECT_EQ(&formatEntry(e.format), &formats[i]);
        EXPECT_EQ(formats[i].name, e.name);
        EXPECT_EQ(formats[i].extension, e.extension);
        EXPECT_EQ(formats[i].kind,
                  e.format == ExportFormat::Clipboard ? FormatKind::clipboard : FormatKind::file);
        const auto writer = makeWriter(e.format);
        // Asserted first, because dereferencing a null writer on the next line would crash the run
        // instead of failing the case.
        ASSERT_NE(writer, nullptr);
        // `typeid` on the dereferenced polymorphic writer gives its dynamic class. A factory that
        // returns the wrong subclass for a format fails here even when the base type matches.
        EXPECT_EQ(std::type_index(typeid(*writer)), e.writer);
    }
}

} // namespace
} // namespace tidemark
