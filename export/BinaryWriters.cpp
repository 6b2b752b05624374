/*
 * Maps each binary export format to a freshly allocated writer, which the caller owns through the
 * returned unique_ptr.
 */
#include "export/BinaryWriters.h"

#include "export/AccessWriter.h"
#include "export/DbfWriter.h"
#include "export/DocxWriter.h"
#include "export/ParadoxWriter.h"
#include "export/QuattroWriter.h"
#include "export/SavWriter.h"
#include "export/WksWriter.h"
#include "export/XlsWriter.h"
#include "export/XlsxWriter.h"

namespace tidemark::exporting {

std::unique_ptr<ExportWriter> makeBinaryWriter(ExportFormat format) {
    switch (format) {
    case ExportFormat::Paradox:
        return std::make_unique<ParadoxWriter>();
    case ExportFormat::dBase:
        return std::make_unique<DbfWriter>();
    case ExportFormat::XLS:
        return std::make_unique<XlsWriter>();
    case ExportFormat::Excel:
        return std::make_unique<XlsxWriter>();
    case ExportFormat::Word:
        return std::make_unique<DocxWriter>();
    case ExportFormat::WKS:
        return std::make_unique<WksWriter>();
    case ExportFormat::Quattro:
        return std::make_unique<QuattroWriter>();
    // Access still maps to a non-null writer, even though every write through it fails.
    case ExportFormat::Access:
        return std::make_unique<AccessWriter>();
    case ExportFormat::SPSS:
        return std::make_unique<SavWriter>();
    // Any format without a case here returns null, so callers must test the result before using
    // it.
    default:
        return nullptr;
    }
}

} // namespace tidemark::exporting
