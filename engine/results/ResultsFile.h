#pragma once

#include "engine/results/ResultsModel.h"

#include <string>
#include <string_view>
#include <vector>

namespace tidemark {

// The widths of the grid's columns in pixels, column 0 first. The view owns them; the results
// file stores them beside the rows.
using ColumnWidths = std::vector<int>;

// The results grid's own line-based text file (".td"): a size line "columns,rows", one
// "cw column,width" line per column, then one "column,row,text" line per non-empty cell, row by
// row, every line ending in CR LF. Line breaks inside a cell are stored as TAB (CR) and BS (LF).
class ResultsFile final {
public:
    // The most result rows a file holds, the header row not counted. Save refuses a grid with
    // more and Open takes every file Save writes; a size line asking for more rows than this and
    // the header is damage rather than a grid to allocate. A million rows is far beyond what
    // polls fill (a file of some 230 MB), yet their empty cells stay within a few hundred MB.
    static constexpr long long maxResultRows = 1'000'000;
    static constexpr long long maxColumnCount = 1'000;

    // The file's bytes for `results` with `widths` (one per column of the model).
    static std::string format(const ResultsModel& results, const ColumnWidths& widths);

    // Replaces `fileName` with the grid's contents. The old file stays whole until the new one is
    // complete on disk. Raises EFileError "Cannot Create " + fileName when no file can be made
    // there, or with the system's message when writing fails; a grid of more than maxResultRows
    // results is refused before anything is written.
    static void save(const std::string& fileName, const ResultsModel& results,
                     const ColumnWidths& widths);

    // Reads `fileName` into the grid: the counts of its size line, its widths and its cells over
    // what the grid holds. The file is read line by line into a new grid that replaces the shown
    // one only after the last line, so on any failure the grid and the widths stay as they were;
    // a size line that gives no grid fails before the rest is read. Raises EFileError "Cannot
    // open file " + fileName (also for a FIFO, a device or a folder of that name), or "File
    // contains no data or corrupt file " + fileName for a size line that gives no grid.
    static void open(const std::string& fileName, ResultsModel& results, ColumnWidths& widths);

    // The reading rules of open() on bytes already read; `fileName` only names the file in
    // messages.
    static void read(std::string_view bytes, const std::string& fileName, ResultsModel& results,
                     ColumnWidths& widths);
};

} // namespace tidemark
