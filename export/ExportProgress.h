#pragma once

#include <cstddef>
#include <functional>

// How far a writer has come, for the wizard's progress display. Writers call
// reportExportProgress now and then; whoever shows progress installs a listener for the time of
// one write. Without one, reporting costs a test of an empty function.
namespace tidemark::exporting {

using ExportProgressListener = std::function<void(std::size_t rowsWritten, std::size_t rows)>;

class ExportProgressScope final {
public:
    explicit ExportProgressScope(ExportProgressListener listener);
    ~ExportProgressScope();
    ExportProgressScope(const ExportProgressScope&) = delete;
    ExportProgressScope& operator=(const ExportProgressScope&) = delete;

private:
    ExportProgressListener previous_;
};

void reportExportProgress(std::size_t rowsWritten, std::size_t rows);

// Reports every 1,024th row and the last one; call it after each row.
inline void reportRowWritten(std::size_t rowsWritten, std::size_t rows) {
    if ((rowsWritten & 1023u) == 0 || rowsWritten == rows)
        reportExportProgress(rowsWritten, rows);
}

} // namespace tidemark::exporting
