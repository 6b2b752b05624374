#pragma once

#include "engine/pages/PollState.h"
#include "engine/results/ResultRow.h"
#include "engine/results/ResultsModel.h"

#include <string>
#include <string_view>

namespace tidemark {

// The window inputs the hit test reads; they cannot change while a run goes on.
struct SearchInputs {
    std::string url;       // the URL box text
    std::string term;      // the search term box text
    bool anyMatch = false; // "Any Match" ticked: the end of the URL need not be a boundary
};

// The chunk loop of one good page: counts every chunk of state.ChunkList as one rank
// (state.RankCounter grows by the number of chunks) and appends one row per hit to `results`.
void CheckChunks(PollState& state, const SearchInputs& inputs, ResultsModel& results);

// True when the first occurrence of `url` in `chunk` ends at a name boundary (one "/" behind it
// skipped); false when the chunk does not hold it.
bool IsExactMatch(std::string_view chunk, std::string_view url);

// Writes one result row, dated today in the user's short date format, at the end of `results`:
// into the last row when its Date cell is empty, else into a new row. One update per row.
void AppendResultRow(ResultsModel& results, const ResultRowValues& values);

} // namespace tidemark
