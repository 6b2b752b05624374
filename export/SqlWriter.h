#pragma once

#include "export/TextFileWriter.h"

namespace tidemark::exporting {

// An SQL script: CREATE TABLE named after the file, then one INSERT per record; texts and dates as
// quoted string literals (quotes doubled), integers as numbers, empty fields as NULL.
class SqlWriter final : public TextFileWriter<SqlWriter> {
public:
    // The file's bytes, for write() and for tests and benchmarks that need no file.
    static std::string render(const ExportTable& table, const ExportOptions& options,
                              const std::string& tableName);
    // The file's bytes, the table named after the file.
    static std::string renderFile(const ExportTable& table, const ExportOptions& options,
                                  const std::filesystem::path& file);
};

} // namespace tidemark::exporting
