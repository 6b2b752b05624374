/*
 * Every write reports through failExport that no Access driver is installed, and this writer
 * itself outputs nothing.
 */
#include "export/AccessWriter.h"

#include "export/ExportFailure.h"

namespace tidemark::exporting {

void AccessWriter::write(const ExportTable&, const ExportOptions&,
                         const std::filesystem::path&) const {
    failExport("Access", "no driver for Microsoft Access databases is installed");
}

} // namespace tidemark::exporting
