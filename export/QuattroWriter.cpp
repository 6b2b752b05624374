/*
 * Writes the table as a Quattro worksheet through the shared Lotus worksheet writer, passing
 * Quattro's own settings.
 */
#include "export/QuattroWriter.h"

#include "export/LotusWorksheet.h"

namespace tidemark::exporting {

void QuattroWriter::write(const ExportTable& table, const ExportOptions& options,
                          const std::filesystem::path& file) const {
    writeLotusWorksheet({"Quattro", 0x5120, true}, table, options, file);
}

} // namespace tidemark::exporting
