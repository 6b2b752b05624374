#pragma once

#include "export/ExportWriter.h"

namespace tidemark::exporting {

// Microsoft Access databases (.mdb): no library on this system writes them, so every write
// fails with the missing driver and leaves nothing behind.
class AccessWriter final : public ExportWriter {
public:
    void write(const ExportTable& table, const ExportOptions& options,
               const std::filesystem::path& file) const override;
};

} // namespace tidemark::exporting
