#pragma once

#include "export/ExportWriter.h"

namespace tidemark {

// The clipboard as an export format: tab-separated text, titles first, one line per record, for
// pasting into a spreadsheet. Tabs and line breaks inside a value become blanks so no value can
// move the cells after it. The file name is not used.
class ClipboardWriter final : public exporting::ExportWriter {
public:
    void write(const exporting::ExportTable& table, const exporting::ExportOptions& options,
               const std::filesystem::path& file) const override;
    static std::string render(const exporting::ExportTable& table,
                              const exporting::ExportOptions& options);
};

} // namespace tidemark
