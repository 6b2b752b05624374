/*
 * Answers the demo engine's requests: GET "/" lists the engines, paths starting with "/__" are
 * control commands, and every other path is treated as an engine's result page. A result page
 * passes through readPageQuery, then a possible injected failure, then a check that its first rank
 * lies within the engine's results, and only then reaches renderResultPage, whose shown results
 * are recorded. The failure queues, request counts, recorded results and slow delay are shared by
 * all connection threads under mutex_. The control paths let a test queue failures, list the
 * recorded results, look up a site by rank and clear the state.
 */
#include "tools/demoengine/DemoSite.h"

#include "tools/demoengine/DemoCorpus.h"

#include <sstream>

namespace tidemark::demo {

namespace {

DemoAnswer textAnswer(int status, std::string body) {
    DemoAnswer answer;
    answer.status = status;
    answer.reason.clear();
    answer.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
    answer.body = std::move(body);
    return answer;
}

// ShortPage answers 200 with a few bytes of body and EmptyPage with none. Slow also falls through
// to an empty page, but answerPage never passes Slow here, because a slow failure still serves the
// real page.
DemoAnswer failureAnswer(FailureKind kind) {
    switch (kind) {
    case FailureKind::ServerError:
        return textAnswer(500, "The demo engine failed on purpose.\n");
    case FailureKind::Unavailable:
        return textAnswer(503, "The demo engine is busy on purpose.\n");
    case FailureKind::HangUp: {
        DemoAnswer answer;
        // Nothing else is set, since the server closes the connection without writing anything
        // when it sees hangUp.
        answer.hangUp = true;
        return answer;
    }
    case FailureKind::ShortPage:
        return textAnswer(200, "\r\n<p>x</p>");
    case FailureKind::EmptyPage:
    case FailureKind::Slow:
        break;
    }
    return textAnswer(200, "");
}

DemoAnswer indexPage() {
    std::string page = "<html><head><title>Tidemark demo engines</title></head><body>\n"
                       "<h1>Tidemark demo search engines</h1>\n<ul>\n";
    for (const DemoEngineInfo& info : demoEngines())
        page += "<li>" + info.title + ": /" + info.id + "/ (" + std::to_string(info.pageSize) +
                " results a page, " + std::to_string(info.totalResults) + " in all)</li>\n";
    page += "</ul>\n<p>Every site listed here is made up.</p>\n</body></html>\n";
    DemoAnswer answer;
    answer.headers.emplace_back("Content-Type", "text/html; charset=utf-8");
    answer.body = std::move(page);
    return answer;
}

} // namespace

// Matches the whole text exactly, so "500 " or "Close" is rejected and kind is left untouched.
bool parseFailureKind(const std::string& text, FailureKind& kind) {
    static const std::pair<const char*, FailureKind> names[] = {
        {"500", FailureKind::ServerError}, {"503", FailureKind::Unavailable},
        {"close", FailureKind::HangUp},    {"slow", FailureKind::Slow},
        {"short", FailureKind::ShortPage}, {"empty", FailureKind::EmptyPage}};
    for (const auto& [name, value] : names) {
        if (text == name) {
            kind = value;
            return true;
        }
    }
    return false;
}

// Items are split at commas: an empty list yields no kinds and succeeds, "500,,slow" fails on the
// empty middle item, and a trailing comma adds nothing. Kinds parsed before a bad item stay
// appended.
bool parseFailureKinds(const std::string& commaList, std::vector<FailureKind>& kinds) {
    std::istringstream list(commaList);
    std::string item;
    while (std::getline(list, item, ',')) {
        FailureKind kind;
        if (!parseFailureKind(item, kind))
            return false;
        kinds.push_back(kind);
    }
    return true;
}

DemoAnswer DemoSite::answer(const DemoRequest& request) {
    if (request.method != "GET")
        return textAnswer(400, "Only GET is served here.\n");
    if (request.path == "/")
        return indexPage();
    if (request.path.rfind("/__", 0) == 0)
        return answerControl(request);
    return answerPage(request);
}

// Every page request is counted, whether or not it fails. A non-empty fail parameter decides on
// its own and leaves the queue alone, so an unknown value means no failure. Otherwise the engine's
// queue is consumed one kind per request, in the order queued.
bool DemoSite::takeFailure(const std::string& engine, const DemoRequest& request,
                           FailureKind& kind) {
    std::lock_guard lock(mutex_);
    ++requests_[engine];
    if (!request.param("fail").empty())
        return parseFailureKind(request.param("fail"), kind);
    auto& queue = schedule_[engine];
    if (queue.empty())
        return false;
    kind = queue.front();
    queue.pop_front();
    return true;
}

DemoAnswer DemoSite::answerPage(const DemoRequest& request) {
    PageQuery query;
    std::string problem;
    if (!readPageQuery(request, query, problem))
        return textAnswer(problem == "unknown page" ? 404 : 400, problem + "\n");
    FailureKind failure;
    const bool fails = takeFailure(query.engine, request, failure);
    if (fails && failure != FailureKind::Slow)
        return failureAnswer(failure);
    // Past its last result an engine that has run out answers with next to nothing, which a poll
    // counts as a failed fetch: the run ends after its retries instead of paging on to the depth.
    if (query.firstRank > findDemoEngine(query.engine)->totalResults)
        return failureAnswer(FailureKind::ShortPage);
    std::vector<ServedResult> shown;
    DemoAnswer answer = renderResultPage(query, request.header("host"), shown);
    // Rendering happens outside the lock, which is taken only to add the shown results to the
    // shared record.
    std::lock_guard lock(mutex_);
    served_.insert(shown.begin(), shown.end());
    // A slow failure serves the real page, delayed by slowMillis_ through the server's pause.
    if (fails)
        answer.delayMillis = slowMillis_;
    return answer;
}

DemoAnswer DemoSite::answerControl(const DemoRequest& request) {
    if (request.path == "/__fail") {
        std::vector<FailureKind> kinds;
        if (findDemoEngine(request.param("engine")) == nullptr ||
            !parseFailureKinds(request.param("kinds"), kinds))
            return textAnswer(400,
                              "usage: /__fail?engine=ID&kinds=500,503,close,slow,short,empty\n");
        scheduleFailures(request.param("engine"), kinds);
        return textAnswer(200, "queued\n");
    }
    if (request.path == "/__served") {
        std::string body;
        for (const ServedResult& r : served())
            body += r.engine + "\t" + r.term + "\t" + std::to_string(r.page) + "\t" +
                    std::to_string(r.rank) + "\t" + r.site + "\n";
        return textAnswer(200, body);
    }
    if (request.path == "/__site") {
        const std::string rank = request.param("rank");
        // At most 7 digits keeps std::stoi within int range, so the largest accepted rank is
        // 9999999; the digit check rejects signs and spaces.
        if (findDemoEngine(request.param("engine")) == nullptr || rank.empty() ||
            rank.find_first_not_of("0123456789") != std::string::npos || rank.size() > 7)
            return textAnswer(400, "usage: /__site?engine=ID&term=TERM&rank=N\n");
        return textAnswer(
            200, siteAt(request.param("engine"), request.param("term"), std::stoi(rank)) + "\n");
    }
    if (request.path == "/__reset") {
        reset();
        return textAnswer(200, "reset\n");
    }
    return textAnswer(404, "unknown page\n");
}

void DemoSite::scheduleFailures(const std::string& engine, const std::vector<FailureKind>& kinds) {
    std::lock_guard lock(mutex_);
    auto& queue = schedule_[engine];
    queue.insert(queue.end(), kinds.begin(), kinds.end());
}

std::vector<ServedResult> DemoSite::served() const {
    std::lock_guard lock(mutex_);
    return {served_.begin(), served_.end()};
}

int DemoSite::pageRequests(const std::string& engine) const {
    std::lock_guard lock(mutex_);
    const auto found = requests_.find(engine);
    return found == requests_.end() ? 0 : found->second;
}

void DemoSite::reset() {
    std::lock_guard lock(mutex_);
    schedule_.clear();
    served_.clear();
    requests_.clear();
}

void DemoSite::setSlowMillis(int millis) {
    std::lock_guard lock(mutex_);
    slowMillis_ = millis;
}

} // namespace tidemark::demo
