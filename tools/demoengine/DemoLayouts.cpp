/*
 * Serves result pages for five demo engines, each with its own URL shape and markup. readPageQuery
 * picks an engine by the first path segment and lets its parser fill a PageQuery with the term and
 * a 1-based first rank; renderResultPage then calls that engine's renderer. Every renderer starts
 * with listingFor, which draws ranked sites from siteAt and appends each shown result to the
 * caller's `served` list. Where a renderer writes a Next link, the offset or page number in it is
 * the one its parser turns back into the next first rank.
 */
#include "tools/demoengine/DemoLayouts.h"

#include "tools/demoengine/DemoCorpus.h"

#include <algorithm>
#include <cctype>
#include <tuple>

namespace tidemark::demo {

namespace {

// ---- text helpers -------------------------------------------------------------------------------

std::string htmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The term as it stands in a link: percent-encoded, with every space written as `space`.
std::string termInLink(const std::string& term, const std::string& space) {
    // Each space-free piece is encoded alone so spaces come out as `space` instead of "%20"; e.g.
    // "red fox" with "+" gives "red+fox". Once no blank is left, substr takes the rest of the
    // term.
    std::string out;
    std::size_t start = 0;
    while (true) {
        const auto blank = term.find(' ', start);
        out += percentEncoded(term.substr(start, blank - start));
        if (blank == std::string::npos)
            break;
        out += space;
        start = blank + 1;
    }
    return out;
}

std::string replacedAll(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

// "amber-harbor.example" -> "Amber Harbor"
std::string siteTitle(const std::string& site) {
    std::string title = site.substr(0, site.find('.'));
    bool wordStart = true;
    for (char& c : title) {
        if (c == '-') {
            c = ' ';
            wordStart = true;
        } else if (wordStart) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            wordStart = false;
        }
    }
    return title;
}

std::string snippet(const std::string& site, const std::string& term) {
    static const char* const phrases[] = {
        "guides, notes and pictures", "a friendly shop with fast delivery",
        "reviews written by our readers", "the complete archive since 2009",
        "prices, opening hours and directions"};
    // Callers pass the raw term, so it is escaped here; the phrase is picked by the hash of site
    // and term, so the same result always reads the same.
    return "All about " + htmlEscaped(term) + " at " + siteTitle(site) + ": " +
           phrases[stableHash(site + term) % 5] + ".";
}

bool readNumber(const std::string& text, int minimum, int& value) {
    // Seven digits at most keeps std::stoi within int range; signs, spaces and empty text are
    // refused. `value` is written before the minimum test, so it changes even when false is
    // returned.
    if (text.empty() || text.size() > 7 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    value = std::stoi(text);
    return value >= minimum;
}

bool allOf(const std::string& text, int (*test)(int)) {
    // Casting to unsigned char keeps bytes above 0x7F valid input for the <cctype> tests. Empty
    // text counts as a match, so callers check the length first.
    return std::all_of(text.begin(), text.end(),
                       [test](char c) { return test(static_cast<unsigned char>(c)) != 0; });
}

// ---- the page's results -------------------------------------------------------------------------

struct Listing {
    int page = 1;
    int firstRank = 1;
    std::vector<std::pair<int, std::string>> results; // rank, site
    bool hasNext = false;
    int nextFirstRank = 0;
};

Listing listingFor(const DemoEngineInfo& info, const PageQuery& query,
                   std::vector<ServedResult>& served) {
    Listing listing;
    listing.firstRank = query.firstRank;
    // With 10 per page, firstRank 21 gives page 3 and ranks 21..30; a firstRank off a page
    // boundary, such as 5, still lists pageSize ranks from there and reports page 1.
    listing.page = (query.firstRank - 1) / info.pageSize + 1;
    // Capping at totalResults shortens the last page; a firstRank beyond it leaves results empty.
    const int last = std::min(query.firstRank + info.pageSize - 1, info.totalResults);
    for (int rank = query.firstRank; rank <= last; ++rank) {
        std::string site = siteAt(info.id, query.term, rank);
        // Every site shown is recorded in `served`, in rank order, with the engine id, term and
        // page it appeared on.
        served.push_back({info.id, query.term, listing.page, rank, site});
        listing.results.emplace_back(rank, std::move(site));
    }
    listing.nextFirstRank = query.firstRank + info.pageSize;
    listing.hasNext = listing.nextFirstRank <= info.totalResults;
    return listing;
}

DemoAnswer htmlAnswer(std::string body, const char* charset = "utf-8") {
    // The answer keeps DemoAnswer's defaults, status 200 and ContentLength framing; renderers
    // change the framing afterwards where they need to.
    DemoAnswer answer;
    answer.headers.emplace_back("Content-Type", std::string("text/html; charset=") + charset);
    answer.body = std::move(body);
    return answer;
}

// Bulk that real result pages carry in their heads (styles, scripts), so page sizes differ.
std::string padding(const std::string& linePrefix, int lines) {
    std::string out;
    // The line number also varies the margin and colour digits, so the head grows by `lines`
    // distinct rules.
    for (int i = 0; i < lines; ++i)
        out += linePrefix + std::to_string(i) + " { margin: 0 " + std::to_string(i % 7) +
               "px; padding: 2px; color: #33" + std::to_string(10 + i % 80) + "aa; }\n";
    return out;
}

// ---- Aurora: first page from its A parts, later pages from its B parts, numbered items ----------

DemoAnswer renderAurora(const DemoEngineInfo& info, const PageQuery& query, const std::string&,
                        std::vector<ServedResult>& served) {
    const Listing listing = listingFor(info, query, served);
    const std::string term = htmlEscaped(query.term);
    // The script string holds the same opening markup as a result item, numbered with the first
    // rank, so that text appears once before the list.
    std::string page = "<!DOCTYPE html>\n<html>\n<head>\n<title>" + term +
                       " - Aurora Search</title>\n<style>\n" + padding(".a", 120) +
                       "</style>\n<script>var auroraItem = '<li class=\"res\" data-n=\"" +
                       std::to_string(listing.firstRank) +
                       "\">';</script>\n</head>\n<body>\n<div id=\"top\"><form "
                       "action=\"/aurora/search\"><input name=\"q\" value=\"" +
                       term + "\"><input type=\"submit\" value=\"Search\"></form></div>\n";
    page += "<p class=\"stats\">Results " + std::to_string(listing.firstRank) + " to " +
            std::to_string(listing.results.back().first) + " of about " +
            std::to_string(info.totalResults) + " for <b>" + term + "</b></p>\n";
    page += "<ol class=\"results\" start=\"" + std::to_string(listing.firstRank) + "\">\n";
    for (const auto& [rank, site] : listing.results)
        page += "<li class=\"res\" data-n=\"" + std::to_string(rank) + "\"><a href=\"http://" +
                site + "/\">" + siteTitle(site) + "</a><cite>" + site + "</cite><p>" +
                snippet(site, query.term) + "</p></li>\n";
    page += "</ol>\n<div class=\"pager\">";
    if (listing.hasNext)
        page += "<a href=\"/aurora/search?q=" + termInLink(query.term, "+") +
                "&amp;start=" + std::to_string(listing.nextFirstRank - 1) + "\">Next</a>";
    page += "</div>\n</body>\n</html>\n";
    return htmlAnswer(std::move(page));
}

// ---- Borealis: next link scraped backwards from its text, absolute, raw blanks; ads to cut ------

DemoAnswer renderBorealis(const DemoEngineInfo& info, const PageQuery& query,
                          const std::string& host, std::vector<ServedResult>& served) {
    const Listing listing = listingFor(info, query, served);
    const std::string term = htmlEscaped(query.term);
    std::string page = "<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Borealis: " + term +
                       "</title>\n</head>\n<body>\n<h1>Borealis</h1>\n<div id=\"ads\">";
    // The ads repeat sites of the page in the same markup as results; the script cuts them away.
    for (int i = 0; i < 2; ++i) {
        // The two ads show the sites at the page's first two ranks and are not added to `served`.
        const std::string ad = siteAt(info.id, query.term, listing.firstRank + i);
        page += "<div class=\"hit\"><a href=\"http://" + ad + "/\">" + siteTitle(ad) +
                "</a> <span class=\"ad\">Ad</span></div>";
    }
    page += "</div><!--ads-->\n";
    for (const auto& [rank, site] : listing.results)
        page += "<div class=\"hit\"><a href=\"http://" + site + "/\">" + siteTitle(site) +
                "</a><br><span class=\"url\">" + site + "</span><br>" + snippet(site, query.term) +
                "</div>\n";
    page += "<p class=\"nav\">Page " + std::to_string(listing.page);
    if (listing.hasNext)
        page += " &middot; <a href=\"http://" + host +
                "/borealis/results?query=" + termInLink(query.term, " ") +
                "&amp;page=" + std::to_string(listing.page + 1) + "\">Next</a>";
    page += "</p>\n</body>\n</html>\n";
    DemoAnswer answer = htmlAnswer(std::move(page));
    answer.framing = BodyFraming::Chunked;
    return answer;
}

// ---- Cirrus: relative next link found through its anchor text, numbered headings, big head ------

DemoAnswer renderCirrus(const DemoEngineInfo& info, const PageQuery& query, const std::string&,
                        std::vector<ServedResult>& served) {
    const Listing listing = listingFor(info, query, served);
    const std::string term = htmlEscaped(query.term);
    // Spaces become '-' in link paths; parseCirrus turns every '-' back into a space.
    const std::string pathTerm = termInLink(query.term, "-");
    std::string page = "<!doctype html>\n<html lang=\"en\">\n<head>\n<title>" + term +
                       " | Cirrus</title>\n<script>\n" + padding("// .c", 400) +
                       "</script>\n</head>\n<body>\n<header><nav><a href=\"/cirrus/\">Cirrus</a> "
                       "<a href=\"/cirrus/images\">Images</a></nav></header>\n<div id=\"main\">\n";
    for (const auto& [rank, site] : listing.results)
        page += "<h3 class=\"c\">" + std::to_string(rank) + ". <a href=\"http://" + site + "/\">" +
                siteTitle(site) + "</a></h3><div class=\"s\"><span class=\"u\">" + site +
                " &rsaquo; " + pathTerm + "</span> " + snippet(site, query.term) + "</div>\n";
    page += "<div id=\"nav\">Pages:";
    // The page list links every page from 1 through the current one, so only the Next link points
    // forward.
    for (int p = 1; p <= listing.page; ++p)
        page += " <a href=\"/cirrus/q/" + pathTerm + "/" + std::to_string(p) + "\">" +
                std::to_string(p) + "</a>";
    if (listing.hasNext)
        page += " <a href=\"/cirrus/q/" + pathTerm + "/" + std::to_string(listing.page + 1) +
                "?hl=en&amp;safe=off\">Next page &raquo;</a>";
    page += "</div>\n</div>\n</body></html>\n";
    DemoAnswer answer = htmlAnswer(std::move(page));
    // The session value comes from the term's hash, so it is the same on every visit for the same
    // term.
    answer.headers.emplace_back(
        "Set-Cookie",
        "cirrus_session=" + std::to_string(stableHash(query.term) % 100000) + "; Path=/cirrus");
    return answer;
}

// ---- Dune: later pages from B parts with a random session id, unnumbered items, a side bar head
// --

DemoAnswer renderDune(const DemoEngineInfo& info, const PageQuery& query, const std::string&,
                      std::vector<ServedResult>& served) {
    const Listing listing = listingFor(info, query, served);
    const std::string term = htmlEscaped(query.term);
    std::string page = "<html><head><title>Dune - " + term +
                       "</title></head>\n<body>\n<div class=\"side\">Related searches: " + term +
                       " reviews, " + term + " prices, cheap " + term + "</div>\n";
    // Dune items carry no rank numbers and the page has no Next link; only the footer names the
    // page number.
    for (const auto& [rank, site] : listing.results)
        page += "<div class=\"item\"><a href=\"http://" + site + "/\">" + siteTitle(site) +
                "</a> - " + snippet(site, query.term) + "</div>\n";
    page += "<div class=\"foot\">Dune demo engine, page " + std::to_string(listing.page) +
            "</div>\n</body></html>\n";
    return htmlAnswer(std::move(page));
}

// ---- Estuary: escaped absolute next link, numbered comments, footer to cut, 8-bit bytes, CR LF,
// answers delimited by closing the connection -----------------------------------------------------

std::string escapedHostPath(const std::string& host) {
    std::string out;
    for (char c : host) {
        if (c == '.')
            out += "%2E";
        else if (c == ':')
            out += "%3A";
        else
            out += c;
    }
    return out;
}

DemoAnswer renderEstuary(const DemoEngineInfo& info, const PageQuery& query,
                         const std::string& host, std::vector<ServedResult>& served) {
    const Listing listing = listingFor(info, query, served);
    const std::string term = htmlEscaped(query.term);
    std::string page = "\r\n\r\n<html>\r\n<head>\r\n<meta charset=\"iso-8859-1\">\r\n<title>Estuary"
                       "</title>\r\n</head>\r\n<body>\r\n<h2>Estuary results for " +
                       term + "</h2>\r\n<table class=\"serp\">\r\n";
    for (const auto& [rank, site] : listing.results) {
        // Latin-1 letters and a stray 0x80 byte, as old pages have them.
        const std::string extra = rank % 5 == 0 ? " caf\xE9 \x80 menu" : " caf\xE9";
        page += "<tr><td><!--r" + std::to_string(rank) + "--><a href=\"http://" + site + "/\">" +
                siteTitle(site) + "</a><br>\t" + snippet(site, query.term) + extra +
                "</td></tr>\r\n";
    }
    page += "</table>\r\n";
    if (listing.hasNext)
        page += "<p><a rel=\"next\" href=\"http%3A%2F%2F" + escapedHostPath(host) +
                "%2Festuary%2Fs?k=" + termInLink(query.term, "_") +
                "&amp;o=" + std::to_string(listing.nextFirstRank - 1) +
                "\">more results</a></p>\r\n";
    // The footer carries a comment that looks like the next result's marker; the script cuts it.
    page += "<div id=\"footer\"><!--r" + std::to_string(listing.nextFirstRank) +
            "--> Estuary demo engine\r\n</div>\r\n</body>\r\n</html>\r\n";
    DemoAnswer answer = htmlAnswer(std::move(page), "iso-8859-1");
    // Close-delimited framing makes serializeAnswer send "Connection: close" and no length, so
    // each Estuary answer ends its connection.
    answer.framing = BodyFraming::CloseDelimited;
    return answer;
}

// ---- request parsing per engine -----------------------------------------------------------------

using Renderer = DemoAnswer (*)(const DemoEngineInfo&, const PageQuery&, const std::string&,
                                std::vector<ServedResult>&);

bool startsWith(const std::string& text, const std::string& prefix) {
    // Comparing a count longer than the text compares only what exists, so a short path simply
    // fails to match.
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool parseAurora(const DemoRequest& request, PageQuery& query, std::string& problem) {
    if (request.path != "/aurora/search")
        return problem = "unknown page", false;
    query.term = request.param("q");
    int start = 0;
    // A missing start means offset 0; start is 0-based, so start=20 gives first rank 21.
    if (!request.param("start").empty() && !readNumber(request.param("start"), 0, start))
        return problem = "start must be a number", false;
    const std::string letter = request.param("r");
    // r is required: a missing one reads as empty and fails the size test.
    if (letter.size() != 1 || !allOf(letter, islower))
        return problem = "r must be one small letter", false;
    query.firstRank = start + 1;
    return true;
}

bool parseBorealis(const DemoRequest& request, PageQuery& query, std::string& problem) {
    if (request.path != "/borealis/results")
        return problem = "unknown page", false;
    query.term = request.param("query");
    int page = 1;
    if (!request.param("page").empty() && !readNumber(request.param("page"), 1, page))
        return problem = "page must be a number from 1", false;
    // Page numbers start at 1, so page 3 begins at rank 2 * pageSize + 1, with the page size taken
    // from the engine table.
    query.firstRank = (page - 1) * findDemoEngine("borealis")->pageSize + 1;
    return true;
}

bool parseCirrus(const DemoRequest& request, PageQuery& query, std::string& problem) {
    const std::string prefix = "/cirrus/q/";
    if (!startsWith(request.path, prefix))
        return problem = "unknown page", false;
    const std::string rest = request.path.substr(prefix.size());
    const auto slash = rest.find('/');
    // Term and page come from the path, e.g. "/cirrus/q/red-fox/2" gives "red fox" and page 2;
    // with no second slash the page is 1, and a trailing slash leaves an empty page that
    // readNumber refuses.
    query.term = replacedAll(rest.substr(0, slash), '-', ' ');
    int page = 1;
    if (slash != std::string::npos && !readNumber(rest.substr(slash + 1), 1, page))
        return problem = "page must be a number from 1", false;
    query.firstRank = (page - 1) * findDemoEngine("cirrus")->pageSize + 1;
    return true;
}

bool parseDune(const DemoRequest& request, PageQuery& query, std::string& problem) {
    if (request.path != "/dune/" && request.path != "/dune")
        return problem = "unknown page", false;
    query.term = request.param("s");
    const std::string sid = request.param("sid");
    // sid is required and n optional, but neither affects the listing; only first does, as a
    // 0-based offset.
    if (sid.size() != 8 || !allOf(sid, isupper))
        return problem = "sid must be eight capital letters", false;
    const std::string digit = request.param("n");
    if (!digit.empty() && (digit.size() != 1 || !allOf(digit, isdigit)))
        return problem = "n must be one digit", false;
    int first = 0;
    if (!request.param("first").empty() && !readNumber(request.param("first"), 0, first))
        return problem = "first must be a number", false;
    query.firstRank = first + 1;
    return true;
}

bool parseEstuary(const DemoRequest& request, PageQuery& query, std::string& problem) {
    if (request.path != "/estuary/s")
        return problem = "unknown page", false;
    // Underscores in k turn back into spaces; o is a 0-based offset.
    query.term = replacedAll(request.param("k"), '_', ' ');
    int offset = 0;
    if (!request.param("o").empty() && !readNumber(request.param("o"), 0, offset))
        return problem = "o must be a number", false;
    query.firstRank = offset + 1;
    return true;
}

using Parser = bool (*)(const DemoRequest&, PageQuery&, std::string&);

// One row of the engine table: the engine's info with the parser that reads its URLs and the
// renderer that draws its pages.
struct EngineEntry {
    DemoEngineInfo info;
    Parser parse;
    Renderer render;
};

const std::vector<EngineEntry>& engineEntries() {
    // The function-local static is built once on first use; findEntry hands out pointers into it,
    // which stay valid for the program's life.
    static const std::vector<EngineEntry> entries = {
        {{"aurora", "Aurora Search", 10, 10000}, parseAurora, renderAurora},
        {{"borealis", "Borealis", 8, 64}, parseBorealis, renderBorealis},
        {{"cirrus", "Cirrus", 7, 49}, parseCirrus, renderCirrus},
        {{"dune", "Dune", 10, 1000}, parseDune, renderDune},
        {{"estuary", "Estuary", 15, 150}, parseEstuary, renderEstuary},
    };
    return entries;
}

const EngineEntry* findEntry(const std::string& id) {
    for (const EngineEntry& entry : engineEntries())
        if (entry.info.id == id)
            return &entry;
    return nullptr;
}

std::string firstSegment(const std::string& path) {
    // Leading slashes are skipped: "/aurora/search" gives "aurora", "/dune" gives "dune" because
    // find returns npos, and "/" gives an empty id that matches no engine.
    const auto start = path.find_first_not_of('/');
    if (start == std::string::npos)
        return {};
    return path.substr(start, path.find('/', start) - start);
}

} // namespace

bool ServedResult::operator<(const ServedResult& other) const {
    // Compares member by member in the order engine, term, rank, page, site, so sorting groups
    // results by engine and term and then by rank.
    return std::tie(engine, term, rank, page, site) <
           std::tie(other.engine, other.term, other.rank, other.page, other.site);
}

const std::vector<DemoEngineInfo>& demoEngines() {
    // Copies each row's info once, in table order; the returned reference stays valid for the
    // program's life.
    static const std::vector<DemoEngineInfo> infos = [] {
        std::vector<DemoEngineInfo> list;
        for (const EngineEntry& entry : engineEntries())
            list.push_back(entry.info);
        return list;
    }();
    return infos;
}

const DemoEngineInfo* findDemoEngine(const std::string& id) {
    const EngineEntry* entry = findEntry(id);
    return entry == nullptr ? nullptr : &entry->info;
}

bool readPageQuery(const DemoRequest& request, PageQuery& query, std::string& problem) {
    const EngineEntry* entry = findEntry(firstSegment(request.path));
    if (entry == nullptr)
        return problem = "unknown page", false;
    // The engine id is set before the parser runs, so it is filled in even when parsing fails.
    query.engine = entry->info.id;
    return entry->parse(request, query, problem);
}

DemoAnswer renderResultPage(const PageQuery& query, const std::string& host,
                            std::vector<ServedResult>& served) {
    // query.engine must name an engine in the table, as readPageQuery sets it; the entry is used
    // without a null test.
    const EngineEntry* entry = findEntry(query.engine);
    return entry->render(entry->info, query, host, served);
}

} // namespace tidemark::demo
