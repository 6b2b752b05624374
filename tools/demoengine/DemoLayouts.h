#pragma once

#include "tools/demoengine/DemoHttp.h"

#include <string>
#include <vector>

// The demo search engines: each has its own URL scheme, page layout, result markers, next-page
// link, head section and page size, so that together their scripts use every feature of the
// script format.
namespace tidemark::demo {

// One result that a page showed.
struct ServedResult {
    std::string engine; // engine id, e.g. "aurora"
    std::string term;   // the decoded search term
    int page = 0;       // 1-based result page number
    int rank = 0;       // 1-based position among the engine's results
    std::string site;   // the listed site, e.g. "amber-harbor.example"

    bool operator<(const ServedResult& other) const;
    bool operator==(const ServedResult& other) const = default;
};

struct DemoEngineInfo {
    std::string id;    // first path segment of its URLs
    std::string title; // what its pages call it
    int pageSize = 10; // results per page
    int totalResults = 0;
};

const std::vector<DemoEngineInfo>& demoEngines();
const DemoEngineInfo* findDemoEngine(const std::string& id);

// What a result-page request asks for.
struct PageQuery {
    std::string engine;
    std::string term;
    int firstRank = 1; // the rank of the page's first result
};

// Reads an engine's result-page request; false when the path is no engine's, or when the request
// is malformed for that engine (then `problem` says why, for a 400 answer).
bool readPageQuery(const DemoRequest& request, PageQuery& query, std::string& problem);

// The result page for `query`, whose first rank must lie within the engine's results; `host` is
// the Host header, for absolute links. The results shown are appended to `served`.
DemoAnswer renderResultPage(const PageQuery& query, const std::string& host,
                            std::vector<ServedResult>& served);

} // namespace tidemark::demo
