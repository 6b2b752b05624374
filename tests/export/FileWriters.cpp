/*
 * Lists each export format that writes a file of its own, pairing a test name and a file extension
 * with a factory for its writer, for the parameterised suites to run over.
 */
#include "tests/export/FileWriters.h"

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

namespace tidemark::test {

using namespace exporting;

// Tests name their targets "Tidemark." plus the extension, so adding an entry here adds that
// format to each suite built on fileWriters.
const std::vector<FileWriter>& fileWriters() {
    // The list is built once on the first call and shared by reference; ValuesIn copies the
    // sixteen entries in this order. gtest takes each name as a test-name suffix, so each must be
    // unique and made only of letters, digits or underscores.
    static const std::vector<FileWriter> writers = {
        {"Text", "txt", &makeWriterOf<DelimitedTextWriter>},
        {"HTML", "html", &makeWriterOf<HtmlWriter>},
        {"XML", "xml", &makeWriterOf<XmlWriter>},
        {"SQL", "sql", &makeWriterOf<SqlWriter>},
        {"SYLK", "slk", &makeWriterOf<SylkWriter>},
        {"DIF", "dif", &makeWriterOf<DifWriter>},
        {"LDIF", "ldif", &makeWriterOf<LdifWriter>},
        {"RTF", "rtf", &makeWriterOf<RtfWriter>},
        {"Paradox", "db", &makeWriterOf<ParadoxWriter>},
        {"dBase", "dbf", &makeWriterOf<DbfWriter>},
        {"XLS", "xls", &makeWriterOf<XlsWriter>},
        {"Excel", "xlsx", &makeWriterOf<XlsxWriter>},
        {"Word", "docx", &makeWriterOf<DocxWriter>},
        {"WKS", "wk1", &makeWriterOf<WksWriter>},
        {"Quattro", "wq1", &makeWriterOf<QuattroWriter>},
        {"SPSS", "sav", &makeWriterOf<SavWriter>},
    };
    return writers;
}

} // namespace tidemark::test
