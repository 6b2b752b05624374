#pragma once

#include "export/ExportTable.h"

#include <filesystem>

namespace tidemark::bench {

// `count` result rows under the wizard's columns, with URLs, engines and terms that vary as a
// poll's do.
exporting::ExportTable exportRows(int count);

// A folder of this run's own under the temp folder, made on first use; the caller removes it.
std::filesystem::path benchFolder();

} // namespace tidemark::bench
