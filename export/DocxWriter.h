#pragma once

#include "export/ExportWriter.h"

namespace tidemark::exporting {

// A Word document (.docx): one table of the rows on a landscape page, bold centred titles that
// repeat on every page, column widths in proportion to the columns', dates in the wizard's date
// layout, and the generator text as the document's application and creator.
class DocxWriter final : public ExportWriter {
public:
    void write(const ExportTable& table, const ExportOptions& options,
               const std::filesystem::path& file) const override;
};

} // namespace tidemark::exporting
