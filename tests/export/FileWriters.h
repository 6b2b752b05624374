#pragma once

#include "export/ExportWriter.h"

#include <ostream>
#include <vector>

namespace tidemark::test {

// One format the export writes into a file of its own, named for test output, with the
// extension its files get.
struct FileWriter {
    const char* name;
    const char* extension;
    exporting::WriterFactory make;
};

inline void PrintTo(const FileWriter& writer, std::ostream* out) {
    *out << writer.name;
}

// Every such format: the text family and the office, database and statistics formats.
const std::vector<FileWriter>& fileWriters();

} // namespace tidemark::test
