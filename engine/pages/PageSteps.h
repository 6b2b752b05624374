#pragma once

#include "engine/pages/MessageBoxHost.h"
#include "engine/pages/PollState.h"
#include "engine/pages/ResultSeparator.h"
#include "engine/script/ScriptRecord.h"
#include "engine/text/Text.h"

#include <string>
#include <string_view>

namespace tidemark {

// Puts one lower-case "</html>" in front of the last eight characters of a page whose first
// closing tag stands early or is missing, and turns NUL bytes into spaces when no closing tag can
// be found.
std::string NormalizePage(std::string page);

// Applies the script's five cuts (TruncStart1..5 with TruncEnd1..5, "[START]" and "[END]").
std::string TruncatePage(const SE3Record& script, std::string page);

// The result marker that one IncPlanB template gives for a result's ordinal: prefix, the
// ordinal's digits unless the flag begins with "false", suffix.
std::string ExpandMarker(std::string_view markerTemplate, int ordinal);

// What one processed page leaves behind.
struct PageChunks {
    // The processed page from its first separator on (the whole page when there is none).
    std::string PreviousPage;
    // One line per result chunk, in page order.
    text::LineList ChunkList;
};

// Cleans a normalised page (line breaks and tabs removed, "%2E", "%3A", "%2F" decoded), applies
// the cuts, marks every result with the first template whose marker occurs for `rankCounter`,
// drops the page head and splits the rest into chunks. With no template at all it shows "There was
// a problem with Search Engine script file on " and the engine's Name, captioned "Error", through
// `messages`, then goes on without markers. A marker made only of "*" and "~" is looked for in the
// page's own text alone, never inside or across the separators already inserted: each of its
// occurrences is marked once, from left to right, and every separator stays whole.
PageChunks SplitPageIntoChunks(std::string page, const SE3Record& script,
                               const text::LineList& templates, int rankCounter,
                               MessageBoxHost& messages);

// The poll run's form: consumes state.PageText (left empty) and replaces state.PreviousPage and
// state.ChunkList; reads SE3_Record, TemplateList and RankCounter and changes no counter.
void SplitPageIntoChunks(PollState& state, MessageBoxHost& messages);

} // namespace tidemark
