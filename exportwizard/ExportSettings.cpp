/*
 * Builds the default settings with each of tidemarkColumns() selected.
 */
#include "exportwizard/ExportSettings.h"

namespace tidemark {

ExportSettings ExportSettings::defaults() {
    ExportSettings settings;
    for (const exporting::ExportColumn& column : exporting::tidemarkColumns())
        settings.columns.push_back({column, true});
    return settings;
}

// Copies the selected columns in their stored order, titles included.
std::vector<exporting::ExportColumn> ExportSettings::selectedColumns() const {
    std::vector<exporting::ExportColumn> selected;
    for (const ExportColumnChoice& choice : columns)
        if (choice.selected)
            selected.push_back(choice.column);
    return selected;
}

} // namespace tidemark
