#pragma once

#include "tools/demoengine/DemoHttp.h"
#include "tools/demoengine/DemoLayouts.h"

#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Everything the demo search engine answers, apart from the sockets: the engines' result pages,
// the failures injected on purpose, the record of what was served, and the control pages.
//
// Control pages (GET):
//   /                      the list of engines
//   /__fail?engine=E&kinds=500,close,...   queue failures for E's next page requests
//   /__served              every result served so far: engine TAB term TAB page TAB rank TAB site
//   /__site?engine=E&term=T&rank=R         the site E ranks at R for T
//   /__reset               forget the record and the queued failures
// Any engine request may also carry fail=KIND to fail just that request.
namespace tidemark::demo {

enum class FailureKind {
    ServerError, // 500 Internal Server Error
    Unavailable, // 503 Service Unavailable
    HangUp,      // the connection is closed without an answer
    Slow,        // the page comes, but only after the slow delay
    ShortPage,   // 200 with a body of a few characters
    EmptyPage,   // 200 with an empty body
};

// "500", "503", "close", "slow", "short", "empty".
bool parseFailureKind(const std::string& text, FailureKind& kind);
bool parseFailureKinds(const std::string& commaList, std::vector<FailureKind>& kinds);

class DemoSite final {
public:
    DemoAnswer answer(const DemoRequest& request);

    // The next page requests to `engine` fail in this order; later ones are served normally.
    void scheduleFailures(const std::string& engine, const std::vector<FailureKind>& kinds);
    // Every result served so far, ordered by engine, term and rank; a page served twice counts
    // once.
    std::vector<ServedResult> served() const;
    // Page requests that reached `engine`, failed ones included.
    int pageRequests(const std::string& engine) const;
    void reset();
    void setSlowMillis(int millis);

private:
    DemoAnswer answerPage(const DemoRequest& request);
    DemoAnswer answerControl(const DemoRequest& request);
    bool takeFailure(const std::string& engine, const DemoRequest& request, FailureKind& kind);

    mutable std::mutex mutex_;
    std::map<std::string, std::deque<FailureKind>> schedule_;
    std::set<ServedResult> served_;
    std::map<std::string, int> requests_;
    int slowMillis_ = 2000;
};

} // namespace tidemark::demo
