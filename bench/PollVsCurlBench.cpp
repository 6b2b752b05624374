// Polls the demo search engine (Aurora, ten results a page, no waits) in two shapes, one engine for
// 1,000 pages and 1,000 engines (copies of Aurora under their own names) for one page each, and
// fetches the same 1,000 URLs with libcurl in this process, keeping each page in memory, in the
// same rounds, against the same server; prints both times and their ratio, and the time of our
// client alone on the same URLs. The poll, which also finds each engine's script, copies it, cuts
// and tests every page, must be no slower than libcurl's fetches alone in either shape: the median
// of the rounds' ratios is at most 1.
#include "bench/InProcessCurl.h"
#include "bench/PairedRatio.h"
#include "engine/poll/HttpPollNetwork.h"
#include "engine/poll/PollRun.h"
#include "engine/poll/SE3PollScriptTable.h"
#include "engine/script/ScriptTable.h"
#include "platform/tables/Database.h"
#include "platform/tables/Session.h"
#include "platform/tables/Table.h"
#include "platform/tables/TableFiles.h"
#include "tools/demoengine/DemoServer.h"
#include "tools/demoengine/DemoSetup.h"
#include "tools/demoengine/DemoSite.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

using namespace tidemark;
using Clock = std::chrono::steady_clock;

constexpr int pagesPolled = 1000;
constexpr int rounds = 11;
const std::string password = "benchmark table password";
const std::string engineName = "Aurora Search (demo)";

// The name of engine `index` of `count`: the demo's own Aurora when it is alone, else copies.
std::string engineNameOf(int index, int count) {
    if (count == 1)
        return engineName;
    char number[16];
    std::snprintf(number, sizeof number, " %04d", index + 1);
    return engineName + number;
}

// A window that shows nothing: the benchmark times the run, not the painting.
class SilentWindow final : public PollWindow {
public:
    SilentWindow(PollScriptTable& table, int engines, int depth)
        : table_(table), engines_(engines), depth_(depth) {}

    PollMembers& pollMembers() override { return members_; }
    PollScriptTable& scriptTable() override { return table_; }
    ResultsModel& results() override { return results_; }
    int engineCount() const override { return engines_; }
    int selectedEngineCount() const override { return engines_; }
    bool isEngineSelected(int) const override { return true; }
    std::string engineItem(int index) const override { return engineNameOf(index, engines_); }
    void setEngineItemIndex(int) override {}
    std::string searchTerm() const override { return "blue widgets"; }
    std::string url() const override { return "amber-harbor.example"; }
    int searchDepth() const override { return depth_; }
    bool anyMatch() const override { return false; }
    void setProgressPosition(int) override {}
    void setProgressCaption(const std::string& caption) override { lastCaption = caption; }
    void repaintProgressBar() override {}
    void repaintWindow() override {}
    void SetBusy(bool) override {}
    void setStopEnabled(bool) override {}
    void setCursor(PollCursor) override {}
    void UpdateResultsMenus() override {}
    bool isClosing() const override { return false; }
    void showPlainMessage(const std::string& text, const std::string&) override {
        std::cerr << "message box: " << text << '\n';
    }

    std::string lastCaption;

private:
    PollScriptTable& table_;
    int engines_;
    int depth_;
    PollMembers members_;
    ResultsModel results_;
};

// The real network, remembering every URL the run fetched.
class RecordingNetwork final : public PollNetwork {
public:
    std::vector<std::string> urls;

    std::unique_ptr<PageClient> createClient() override {
        return std::make_unique<Client>(inner_.createClient(), urls);
    }
    int ApplyNetworkSettings(PageClient& client) override {
        return inner_.ApplyNetworkSettings(*static_cast<Client&>(client).inner);
    }

private:
    struct Client final : PageClient {
        Client(std::unique_ptr<PageClient> client, std::vector<std::string>& log)
            : inner(std::move(client)), urls(log) {}
        void setUserAgent(const std::string& userAgent) override { inner->setUserAgent(userAgent); }
        std::string Get(const std::string& url) override {
            urls.push_back(url);
            return inner->Get(url);
        }
        int readTimeout() const override { return inner->readTimeout(); }
        std::unique_ptr<PageClient> inner;
        std::vector<std::string>& urls;
    };
    HttpPollNetwork inner_;
};

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The script table as the poll uses it, adding up the time it takes to find each engine and copy
// its script: the cost a poll pays per engine before its first page.
class TimedScripts final : public PollScriptTable {
public:
    explicit TimedScripts(db::Table& table) : inner_(table) {}
    bool FindKey(const std::string& name) override {
        const auto start = Clock::now();
        const bool found = inner_.FindKey(name);
        seconds += secondsSince(start);
        return found;
    }
    void CopyScriptRecord(PollState& state) override {
        const auto start = Clock::now();
        inner_.CopyScriptRecord(state);
        seconds += secondsSince(start);
    }

    double seconds = 0;

private:
    SE3PollScriptTable inner_;
};

// libcurl fetching every URL of `urls` over a kept-alive connection, each page kept in memory.
double timeCurl(const std::vector<std::string>& urls) {
    bench::InProcessCurl curl;
    const auto start = Clock::now();
    std::size_t bytes = 0;
    for (const std::string& url : urls)
        bytes += curl.get(url).size();
    const double seconds = secondsSince(start);
    if (bytes == 0)
        throw std::runtime_error("libcurl fetched nothing");
    return seconds;
}

// Our client alone, configured as the poll configures it, fetching every URL of `urls`.
double timeOurClient(const std::vector<std::string>& urls) {
    HttpPollNetwork network;
    const std::unique_ptr<PageClient> client = network.createClient();
    network.ApplyNetworkSettings(*client);
    client->setUserAgent(PollRun::UserAgent);
    const auto start = Clock::now();
    std::size_t bytes = 0;
    for (const std::string& url : urls)
        bytes += client->Get(url).size();
    const double seconds = secondsSince(start);
    if (bytes == 0)
        throw std::runtime_error("our client fetched nothing");
    return seconds;
}

// An SE3 in `folder` holding `count` copies of the demo's Aurora script, each under its own
// name, enciphered as the demo's table is.
void writeAuroraCopies(db::Database& demo, const std::filesystem::path& folder, int count) {
    db::Table aurora(demo, "Aurora");
    aurora.setTableName(script_table::tableName);
    aurora.setIndexName(script_table::indexName);
    aurora.open();
    if (!aurora.findKey(engineName))
        throw std::runtime_error("the demo table has no Aurora");
    std::filesystem::create_directories(folder);
    db::createTableFiles(folder, script_table::definition(),
                         db::Encipherment{password, db::KeyStrength::Interactive});
    db::Database database(demo.session());
    database.setDirectory(folder);
    db::Table copies(database, "Copies");
    copies.setTableName(script_table::tableName);
    copies.open();
    copies.startTransaction();
    for (int i = 0; i < count; ++i) {
        copies.append();
        for (const db::FieldDef& field : aurora.fieldDefs())
            if (!aurora.fieldByName(field.name).isNull())
                copies.fieldByName(field.name)
                    .setAsString(aurora.fieldByName(field.name).asString());
        copies.fieldByName("Name").setAsString(engineNameOf(i, count));
        copies.post();
    }
    copies.commit();
}

// A poll over `engines` engines of `folder`'s SE3 to `pages` pages each, beside libcurl fetching
// the URLs the poll fetched, in alternating turns; true when the poll is no slower.
bool pollShape(const std::string& name, db::Session& session, const std::filesystem::path& folder,
               int engines, int pages) {
    db::Database database(session);
    database.setDirectory(folder);
    database.connect();
    db::Table table(database, "SE3Table");
    table.setTableName(script_table::tableName);
    table.setIndexName(script_table::indexName);
    table.open();
    TimedScripts scripts(table);
    tidemark::bench::PairedRounds pollAndCurl, clientAndCurl;
    std::vector<double> scriptSeconds;
    std::vector<std::string> urls;
    const int fetches = engines * pages;
    const auto poll = [&] {
        SilentWindow window(scripts, engines, pages * 10 - 1);
        RecordingNetwork network;
        PollRun run(window, network);
        scripts.seconds = 0;
        const auto start = Clock::now();
        run.run();
        const double seconds = secondsSince(start);
        scriptSeconds.push_back(scripts.seconds);
        if (static_cast<int>(network.urls.size()) != fetches ||
            window.lastCaption != "Done... 100%")
            throw std::runtime_error("the poll fetched " + std::to_string(network.urls.size()) +
                                     " pages, ending with \"" + window.lastCaption + "\"");
        urls = network.urls;
        return seconds;
    };
    for (int round = 0; round < rounds; ++round) {
        // Turns alternate, so neither side always runs on a warmer machine; the first round
        // polls first, to learn the URLs.
        double pollSeconds = 0;
        double curlSeconds = 0;
        if (round % 2 == 0) {
            pollSeconds = poll();
            curlSeconds = timeCurl(urls);
        } else {
            curlSeconds = timeCurl(urls);
            pollSeconds = poll();
        }
        const double clientSeconds = timeOurClient(urls);
        std::printf("%s, round %d: poll %.3f s, libcurl %.3f s, ratio %.2f; our client alone "
                    "%.3f s\n",
                    name.c_str(), round + 1, pollSeconds, curlSeconds, pollSeconds / curlSeconds,
                    clientSeconds);
        pollAndCurl.ours.push_back(pollSeconds);
        pollAndCurl.reference.push_back(curlSeconds);
        clientAndCurl.ours.push_back(clientSeconds);
        clientAndCurl.reference.push_back(curlSeconds);
    }
    std::printf("median of %d paired rounds, %d pages each:\n", rounds, fetches);
    const bool met = tidemark::bench::report(
        name + ": poll / libcurl", tidemark::bench::summarize(pollAndCurl), 1.0, fetches, "page");
    tidemark::bench::report(name + ": our client alone / libcurl",
                            tidemark::bench::summarize(clientAndCurl), 0, fetches, "page");
    std::sort(scriptSeconds.begin(), scriptSeconds.end());
    std::printf("%s: finding the engine and copying its script, median %.2f us an engine, in the "
                "poll's time above\n",
                name.c_str(), 1e6 * scriptSeconds[scriptSeconds.size() / 2] / engines);
    return met;
}

} // namespace

int main() {
    try {
        char pattern[] = "/tmp/tidemark-bench-XXXXXX";
        const std::filesystem::path folder = mkdtemp(pattern);
        demo::DemoSite site;
        demo::DemoServer server(site);
        demo::buildDemoScriptTable(
            std::filesystem::path(TIDEMARK_BINARY_DIR) / "tools/tidemark-tablebuilder",
            std::filesystem::path(TIDEMARK_SOURCE_DIR) / "tools/demo/se3-demo.json",
            server.baseUrl(), folder / "Data", password);
        demo::DemoHiveValues hive;
        hive.dataFolder = (folder / "Data").string() + "/";
        hive.exeFolder = folder.string() + "/";
        hive.tablePassword = password;
        std::ofstream(folder / "hklm.reg") << demo::demoHiveText(hive);
        setenv("TIDEMARK_HKLM", (folder / "hklm.reg").c_str(), 1);

        db::Session session;
        session.addPassword(password);
        {
            db::Database demo(session);
            demo.setDirectory(folder / "Data");
            writeAuroraCopies(demo, folder / "Copies", pagesPolled);
        }
        bool met = pollShape("1 engine, 1,000 pages", session, folder / "Data", 1, pagesPolled);
        met &= pollShape("1,000 engines, 1 page each", session, folder / "Copies", pagesPolled, 1);
        server.stop();
        std::filesystem::remove_all(folder);
        return met ? 0 : 2;
    } catch (const std::exception& error) {
        std::cerr << "bench_poll_vs_curl: " << error.what() << '\n';
        return 1;
    }
}
