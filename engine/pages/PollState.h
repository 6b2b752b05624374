#pragma once

#include "engine/script/ScriptRecord.h"
#include "engine/text/Text.h"

#include <string>

namespace tidemark {

// What one poll run holds while it works through an engine's pages: the counters, the script copy
// and the texts and line lists that the page steps read and write. The poll run owns one and hands
// it to BuildPageURL, SplitPageIntoChunks and CheckChunks, which read and write the members their
// comments name.
struct PollState {
    // The script copy of the engine being polled; BuildPageURL may replace EndKey.
    SE3Record SE3_Record;
    // The search term with every space replaced by the script's WordConnector (the "KeyWord").
    std::string ST_Record;
    // The rank the engine's next result chunk gets: 1 at each engine's start, +1 per chunk.
    int RankCounter = 1;
    // The engine's good pages so far while a URL is built; the current page's number while a page
    // is processed.
    int PageCounter = 0;
    // The URL the current page was fetched from; the target of each row's Search Term link.
    std::string CurrentPageURL;
    // The last processed page from its first result separator on; the next-page link is scraped
    // from it. It is never cleared between engines or runs.
    std::string PreviousPage;
    // The body of the last fetch, then the same text as the page steps change it.
    std::string PageText;
    // The lines of the script memo IncPlanB: one result-marker template each.
    text::LineList TemplateList;
    // The lines of the script memo StartKeyPlanB: alternative anchors of the next-page link.
    text::LineList AnchorList;
    // The result chunks of the current page in page order.
    text::LineList ChunkList;
};

} // namespace tidemark
