#pragma once

#include "export/ExportWriter.h"

namespace tidemark::exporting {

// An SQL script: CREATE TABLE named after the file, then one INSERT per record; texts and dates as
// quoted string literals (quotes doubled), integers as numbers, empty fields as NULL.
class SqlWriter final : public ExportWriter {
public:
    void write(const ExportTable& table, const ExportOptions& options,
               const std::filesystem::path& file) const override;
    // The file's bytes, for write() and for tests and benchmarks that need no file.
    static std::string render(const ExportTable& table, const ExportOptions& options,
                              const std::string& tableName);
};

} // namespace tidemark::exporting
