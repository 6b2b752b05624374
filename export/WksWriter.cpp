/*
 * Hands the whole write to writeLotusWorksheet, passing the "WKS" name, the value 0x0406 and a
 * false flag.
 */
#include "export/WksWriter.h"

#include "export/LotusWorksheet.h"

namespace tidemark::exporting {

void WksWriter::write(const ExportTable& table, const ExportOptions& options,
                      const std::filesystem::path& file) const {
    writeLotusWorksheet({"WKS", 0x0406, false}, table, options, file);
}

} // namespace tidemark::exporting
