// The page steps of one good page (NormalizePage, SplitPageIntoChunks, CheckChunks) on generated
// result pages, each beside one memcpy of the same page measured in the same run.
#include "engine/pages/HitTest.h"
#include "engine/pages/PageSteps.h"

#include <chrono>
#include <cstring>
#include <random>

#include <benchmark/benchmark.h>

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

double memcpyNanoseconds(const std::string& page) {
    std::string target(page.size(), '\0');
    constexpr int rounds = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        std::memcpy(target.data(), page.data(), page.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::nano>(elapsed).count() / rounds;
}

void Memcpy(benchmark::State& state) {
    const std::string& page = pageFor(static_cast<std::size_t>(state.range(0)));
    std::string target(page.size(), '\0');
    for (auto _ : state) {
        std::memcpy(target.data(), page.data(), page.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
    state.SetLabel(std::to_string(page.size() / 1024) + " KiB");
}

// The page is handed over as a fresh copy on every pass, as a fetch hands over its body; that copy
// is inside the measured time.
void runPageChain(benchmark::State& state, const std::string& page, const char* templateLine) {
    PollState poll;
    poll.TemplateList = text::splitLines(templateLine);
    poll.SE3_Record.Name = "Finder";
    poll.SE3_Record.TruncStart[0] = "<div id=\"ads\">";
    poll.SE3_Record.TruncEnd[0] = "</div><!--ads-->";
    const SearchInputs inputs{"www.whales.test", "blue whale", false};
    NoMessages messages;
    std::size_t chunks = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ResultsModel results;
        poll.RankCounter = 1;
        poll.PageCounter = 1;
        poll.PageText = NormalizePage(page);
        SplitPageIntoChunks(poll, messages);
        CheckChunks(poll, inputs, results);
        chunks = static_cast<std::size_t>(poll.ChunkList.count());
        benchmark::DoNotOptimize(results.rowCount());
    }
    const double chainNs =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations());
    const double copyNs = memcpyNanoseconds(page);
    state.counters["chunks"] = static_cast<double>(chunks);
    state.counters["memcpy_ns"] = copyNs;
    state.counters["x_memcpy"] = chainNs / copyNs;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
    state.SetLabel(std::to_string(page.size() / 1024) + " KiB, " +
                   std::to_string(pageSizes[static_cast<std::size_t>(state.range(0))].results) +
                   " results");
}

void PageChain(benchmark::State& state) {
    runPageChain(state, pageFor(static_cast<std::size_t>(state.range(0))), markerTemplate);
}

void StarredPageChain(benchmark::State& state) {
    runPageChain(state, starredPageFor(static_cast<std::size_t>(state.range(0))), starredTemplate);
}

} // namespace

BENCHMARK(Memcpy)->DenseRange(0, 4);
BENCHMARK(PageChain)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
// The two large pages again, with markers that hold a star: the cost per byte must stay close to
// the plain markers' (marking stays linear in the results).
BENCHMARK(StarredPageChain)->DenseRange(3, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
