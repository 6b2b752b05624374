#pragma once

#include "engine/pages/KeywordRandom.h"
#include "engine/pages/PollState.h"

#include <string>
#include <string_view>

namespace tidemark {

// The address of the engine's next result page, worked out afresh on every call: from the
// first-page parts while state.RankCounter is 1, else from the following-page parts when the
// script's Method1 is on, else scraped out of state.PreviousPage (with state.AnchorList as the
// alternative anchors). The empty text means there is no further page.
//
// Reads RankCounter, PageCounter, ST_Record, SE3_Record, PreviousPage and AnchorList; its only
// write is SE3_Record.EndKey, which becomes the anchor line that won a scrape.
std::string BuildPageURL(PollState& state, KeywordRandom& random);

// The text a value field of the script stands for: the encoded term, a counter (with the script's
// OffsetValue when its OffsetField names the same keyword) or random characters. A field that is
// not exactly one of the nine keywords gives the empty text.
std::string ExpandScriptValue(std::string_view field, const PollState& state,
                              KeywordRandom& random);

} // namespace tidemark
