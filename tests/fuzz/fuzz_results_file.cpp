// Feeds arbitrary bytes to the results file reader. It may refuse them only with its own error,
// and whatever grid it reads must save to a file that opens to the very same grid.
#include "engine/results/ResultsFile.h"
#include "platform/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

bool sameCells(const tidemark::ResultsModel& a, const tidemark::ResultsModel& b) {
    if (a.rowCount() != b.rowCount())
        return false;
    for (int row = 0; row < a.rowCount(); ++row)
        for (int column = 0; column < tidemark::ResultsModel::columnCount; ++column)
            if (a.cell(column, row) != b.cell(column, row))
                return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tidemark::ResultsModel grid;
    tidemark::ColumnWidths widths(6, 64);
    try {
        tidemark::ResultsFile::read(bytes, "fuzz.td", grid, widths);
    } catch (const tidemark::EFileError&) {
        return 0;
    }
    // Empty cells have no line, so the check reads into a grid of empty cells.
    tidemark::ResultsModel again;
    again.replaceRows(
        std::vector<tidemark::ResultsModel::Row>(static_cast<std::size_t>(grid.rowCount())));
    tidemark::ColumnWidths widthsAgain(6, 1);
    tidemark::ResultsFile::read(tidemark::ResultsFile::format(grid, widths), "again.td", again,
                                widthsAgain);
    if (!sameCells(grid, again) || widths != widthsAgain)
        std::abort();
    return 0;
}
