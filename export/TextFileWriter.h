#pragma once

#include "export/ExportWriter.h"
#include "platform/files/AtomicFile.h"

#include <filesystem>
#include <string>

namespace tidemark::exporting {

// A format whose file is text rendered whole from the table: `Format` gives the file's bytes in a
// static render(table, options), which tests and benchmarks call without a file, and write()
// replaces the file with them atomically.
template <class Format> class TextFileWriter : public ExportWriter {
public:
    void write(const ExportTable& table, const ExportOptions& options,
               const std::filesystem::path& file) const final {
        writeFileAtomically(file, Format::renderFile(table, options, file));
    }

    // The bytes of `file`; a format that writes something of the file's name into it gives its
    // own.
    static std::string renderFile(const ExportTable& table, const ExportOptions& options,
                                  const std::filesystem::path&) {
        return Format::render(table, options);
    }
};

} // namespace tidemark::exporting
