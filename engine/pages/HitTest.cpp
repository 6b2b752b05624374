/*
 * Finds the chunks of a result page that mention the searched URL and records each as a row in the
 * results model. CheckChunks numbers every chunk through RankCounter, isHit tests only the URL's
 * first occurrence, and AppendResultRow writes the row with today's short date.
 */
#include "engine/pages/HitTest.h"

#include "engine/text/ShortDate.h"
#include "engine/text/Text.h"

namespace tidemark {

namespace {

bool isLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// In front of the URL, "-" and "_" belong to a name as well: "my-site.com" must not match
// "site.com".
bool isLeadingNameChar(char c) {
    return isLetterOrDigit(c) || c == '-' || c == '_';
}

bool startsAtBoundary(std::string_view chunk, std::size_t position) {
    // Positions from text::firstPos are 1-based here, with 0 meaning not found, so chunk[position
    // - 2] is the character just before the URL.
    return position == 1 || !isLeadingNameChar(chunk[position - 2]);
}

bool isHit(std::string_view chunk, const SearchInputs& inputs) {
    const std::size_t position = text::firstPos(inputs.url, chunk);
    if (position == 0)
        return false;
    // Unless any match is allowed, the URL must also end at a word boundary.
    if (!inputs.anyMatch && !IsExactMatch(chunk, inputs.url))
        return false;
    return startsAtBoundary(chunk, position);
}

} // namespace

void CheckChunks(PollState& state, const SearchInputs& inputs, ResultsModel& results) {
    for (const std::string& chunk : state.ChunkList.lines()) {
        // Every chunk counts, hit or not; the row records the count as it stood before this chunk
        // was added.
        ++state.RankCounter;
        if (!isHit(chunk, inputs))
            continue;
        AppendResultRow(results, ResultRowValues{
                                     state.RankCounter - 1,
                                     state.PageCounter,
                                     inputs.url,
                                     inputs.term,
                                     state.CurrentPageURL,
                                     state.SE3_Record.Name,
                                     state.SE3_Record.HomePage,
                                 });
    }
}

bool IsExactMatch(std::string_view chunk, std::string_view url) {
    const std::size_t position = text::firstPos(url, chunk);
    if (position == 0)
        return false;
    // behind is the 1-based position just after the URL, and one "/" there is stepped over:
    // "site.com" in "x site.com/" matches, but in "x site.com/abc" it does not.
    std::size_t behind = position + url.size();
    if (behind <= chunk.size() && chunk[behind - 1] == '/')
        ++behind;
    if (behind > chunk.size())
        return true;
    return !isLetterOrDigit(chunk[behind - 1]);
}

void AppendResultRow(ResultsModel& results, const ResultRowValues& values) {
    // Repaints once per row, also when a row cannot be written.
    ResultsModel::UpdateScope update(results);
    const int last = results.rowCount() - 1;
    // The last row is reused while its first cell is empty; otherwise a new row is added.
    if (!results.cell(0, last).empty())
        results.addRow();
    const int row = results.rowCount() - 1;
    ResultRow cells = MakeResultRow(values, shortDateToday());
    for (int column = 0; column < ResultsModel::columnCount; ++column)
        results.setCell(column, row, std::move(cells[static_cast<std::size_t>(column)]));
}

} // namespace tidemark
