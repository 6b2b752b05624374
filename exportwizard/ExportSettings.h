#pragma once

#include "export/ExportOptions.h"
#include "export/ExportTable.h"
#include "export/ExportWriter.h"

#include <vector>

namespace tidemark {

// One of the wizard's columns with whether it is exported.
struct ExportColumnChoice {
    exporting::ExportColumn column;
    bool selected = true;
};

// Everything the user chooses in the export wizard besides the file: the format, the columns with
// their titles, and the options. A finished wizard keeps them for the next export; specification
// files hold them.
struct ExportSettings {
    exporting::ExportFormat format = exporting::ExportFormat::HTML;
    std::vector<ExportColumnChoice> columns;
    exporting::ExportOptions options;

    // HTML, the six columns all selected, the options' defaults.
    static ExportSettings defaults();
    std::vector<exporting::ExportColumn> selectedColumns() const;
};

} // namespace tidemark
