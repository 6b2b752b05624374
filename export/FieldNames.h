#pragma once

#include "export/ExportTable.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tidemark::exporting {

// The columns' field names cut to the `maxLength` a database format allows, with characters
// other than letters, digits and "_" made "_"; names that then clash fail the export, since a
// reader could not tell the fields apart.
std::vector<std::string> shortFieldNames(const std::vector<ExportColumn>& columns,
                                         std::size_t maxLength, const std::string& format);

} // namespace tidemark::exporting
