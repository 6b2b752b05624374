#pragma once

#include "export/ExportWriter.h"

namespace tidemark::exporting {

// An SPSS data file (.sav) through ReadStat: one variable per column named after its field and
// labelled with its title, dates as SPSS dates in the wizard's date order, integers as numbers,
// text as strings as wide as the column or its longest value, the generator text as file label.
class SavWriter final : public ExportWriter {
public:
    void write(const ExportTable& table, const ExportOptions& options,
               const std::filesystem::path& file) const override;
};

} // namespace tidemark::exporting
