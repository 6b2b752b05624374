// The page steps of one good page (NormalizePage, SplitPageIntoChunks, CheckChunks) on generated
// result pages, each beside a single pass over a copy of the same page that finds every result's
// marker, both run as often in the same rounds.
#include "bench/PairedRatio.h"
#include "engine/pages/HitTest.h"
#include "engine/pages/PageSteps.h"

#include <algorithm>
#include <cstdio>
#include <random>

using namespace tidemark;

namespace {

constexpr const char* markerTemplate = "<div class=\"res\" id=\"r~*~*~*~*\">";
// The same results marked by a template with a star next to the number, which can be found
// running out of the separators inserted before it: `<div class="res" id="*` number `">`.
constexpr const char* starredTemplate = "<div class=\"res\" id=\"*~*~*~*~*\">";

class NoMessages final : public MessageBoxHost {
public:
    void showPlainMessage(const std::string&, const std::string&) override {}
};

// A result page shaped like a real engine's: a head with styles and scripts, `results` results
// with redirect links (some escaped), snippets broken into CR LF lines and tabs, an advert block
// in the middle, the next link and the closing tags. About `size` bytes in all.
std::string generatePage(std::size_t size, int results) {
    std::mt19937 random(20070304);
    const char* words[] = {"whale",     "blue",     "ocean", "the", "largest", "mammal", "krill",
                           "migration", "sighting", "of",    "and", "species", "baleen", "sea"};
    auto sentence = [&](std::string& out, std::size_t length) {
        const std::size_t end = out.size() + length;
        while (out.size() < end) {
            out += words[random() % std::size(words)];
            out += (random() % 12 == 0) ? "\r\n\t" : " ";
        }
    };
    std::string page = "<!DOCTYPE HTML>\r\n<html><head><title>blue whale - Finder</title>\r\n"
                       "<style>\r\n\tbody{font-family:arial}\r\n</style>\r\n<script>";
    sentence(page, 2500);
    page += "</script></head><body>\r\n<p class=\"stats\">Results 1 - 10</p>\r\n";
    const std::size_t perResult = (size - page.size() - 300) / static_cast<std::size_t>(results);
    for (int n = 1; n <= results; ++n) {
        const std::size_t start = page.size();
        const std::string site =
            n % 10 == 4 ? "www.whales.test" : "site" + std::to_string(n) + ".test";
        page += "<div class=\"res\" id=\"r" + std::to_string(n) + "\"><h3><a href=\"/url?q=http:";
        page += n % 3 == 0 ? "%2F%2F" + site + "%2F" : "//" + site + "/";
        page +=
            "&amp;rank=" + std::to_string(n) + "\">Result " + std::to_string(n) + "</a></h3>\r\n";
        page += "\t<div class=\"snippet\">";
        if (n == results / 2)
            page +=
                "<div id=\"ads\"><a href=\"http://www.whales.test/shop\">Ad</a></div><!--ads-->";
        sentence(page, perResult - std::min(perResult, page.size() - start) - 40);
        page += "<br><cite>" + site + "</cite></div></div>\r\n";
    }
    page += "<div id=\"nav\"><a href=\"/search?q=blue+whale&amp;start=10\">Next</a></div>\r\n"
            "<p>&copy;2007 Finder</p></body></html>\r\n";
    return page;
}

struct PageSize {
    std::size_t bytes;
    int results;
};

// The last two: one large page with few results and the same size with very many, whose cost per
// byte must stay close (marking is linear in the results).
constexpr PageSize pageSizes[] = {{50 * 1024, 10},
                                  {250 * 1024, 50},
                                  {1024 * 1024, 100},
                                  {10 * 1024 * 1024, 100},
                                  {10 * 1024 * 1024, 40000}};

const std::string& pageFor(std::size_t index) {
    static std::string pages[std::size(pageSizes)];
    if (pages[index].empty())
        pages[index] = generatePage(pageSizes[index].bytes, pageSizes[index].results);
    return pages[index];
}

// The page of `index` with its results numbered for starredTemplate.
const std::string& starredPageFor(std::size_t index) {
    static std::string pages[std::size(pageSizes)];
    if (pages[index].empty()) {
        pages[index] = pageFor(index);
        const std::string plain = "id=\"r";
        for (std::size_t at = pages[index].find(plain); at != std::string::npos;
             at = pages[index].find(plain, at + plain.size()))
            pages[index][at + plain.size() - 1] = '*';
    }
    return pages[index];
}

// The least a page step does: take its own copy of the page and pass over it once, finding each
// result's marker.
std::size_t scanOnce(const std::string& page) {
    const std::string copy = page;
    std::size_t markers = 0;
    for (std::size_t at = copy.find("<div class=\"res\""); at != std::string::npos;
         at = copy.find("<div class=\"res\"", at + 1))
        ++markers;
    return markers;
}

// The page is handed over as a fresh copy on every pass, as a fetch hands over its body; that copy
// is inside the measured time.
std::size_t runChain(const std::string& page, const char* templateLine) {
    PollState poll;
    poll.TemplateList = text::splitLines(templateLine);
    poll.SE3_Record.Name = "Finder";
    poll.SE3_Record.TruncStart[0] = "<div id=\"ads\">";
    poll.SE3_Record.TruncEnd[0] = "</div><!--ads-->";
    const SearchInputs inputs{"www.whales.test", "blue whale", false};
    NoMessages messages;
    ResultsModel results;
    poll.RankCounter = 1;
    poll.PageCounter = 1;
    poll.PageText = NormalizePage(page);
    SplitPageIntoChunks(poll, messages);
    CheckChunks(poll, inputs, results);
    return static_cast<std::size_t>(results.rowCount());
}

} // namespace

int main() {
    constexpr int rounds = 7;
    std::printf("median of %d paired rounds; each round runs the chain and the single-pass scan "
                "the same number of times, alternating\n",
                rounds);
    // The two large pages again, with markers that hold a star: the cost per byte must stay close
    // to the plain markers' (marking stays linear in the results).
    const std::size_t count = std::size(pageSizes);
    for (std::size_t run = 0; run < count + 2; ++run) {
        const bool starred = run >= count;
        const std::size_t index = starred ? run - 2 : run;
        const std::string& page = starred ? starredPageFor(index) : pageFor(index);
        const char* templateLine = starred ? starredTemplate : markerTemplate;
        // About 50 MiB of page a round, at least one pass.
        const int passes = static_cast<int>(std::max<std::size_t>(1, (50u << 20) / page.size()));
        std::size_t rows = 0, markers = 0;
        const auto figures = bench::summarize(bench::runPaired(
            rounds,
            [&] {
                for (int pass = 0; pass < passes; ++pass)
                    rows = runChain(page, templateLine);
            },
            [&] {
                for (int pass = 0; pass < passes; ++pass)
                    markers = scanOnce(page);
            }));
        const std::string name = std::to_string(page.size() / 1024) + " KiB page, " +
                                 std::to_string(pageSizes[index].results) + " results" +
                                 (starred ? " starred" : "") + " (" + std::to_string(rows) +
                                 " rows, " + std::to_string(markers) + " markers)";
        bench::report(name, figures, 0, passes, "page");
    }
    return 0;
}
