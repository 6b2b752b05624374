/*
 * Holds the current progress listener in one function-local static, so a listener installed by any
 * scope serves every writer, on any thread. ExportProgressScope swaps it in and out.
 */
#include "export/ExportProgress.h"

namespace tidemark::exporting {

namespace {

ExportProgressListener& currentListener() {
    static ExportProgressListener listener;
    return listener;
}

} // namespace

ExportProgressScope::ExportProgressScope(ExportProgressListener listener)
    : previous_(std::move(currentListener())) {
    currentListener() = std::move(listener);
}

ExportProgressScope::~ExportProgressScope() {
    currentListener() = std::move(previous_);
}

void reportExportProgress(std::size_t rowsWritten, std::size_t rows) {
    if (currentListener())
        currentListener()(rowsWritten, rows);
}

} // namespace tidemark::exporting
