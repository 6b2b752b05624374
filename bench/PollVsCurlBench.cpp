// Polls 1,000 result pages of the demo search engine (Aurora, ten results a page, no waits) and
// fetches the same 1,000 URLs with curl in one process, in the same run, against the same server;
// prints both times and their ratio. The poll should need at most 1.25 times curl's time.
#include "engine/poll/HttpPollNetwork.h"
#include "engine/poll/PollRun.h"
#include "engine/poll/SE3PollScriptTable.h"
#include "platform/tables/Database.h"
#include "platform/tables/Session.h"
#include "platform/tables/Table.h"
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

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using namespace tidemark;
using Clock = std::chrono::steady_clock;

constexpr int pagesPolled = 1000;
constexpr int rounds = 3;
const std::string password = "benchmark table password";
const std::string engineName = "Aurora Search (demo)";

// A window that shows nothing: the benchmark times the run, not the painting.
class SilentWindow final : public PollWindow {
public:
    SilentWindow(PollScriptTable& table, int depth) : table_(table), depth_(depth) {}

    PollMembers& pollMembers() override { return members_; }
    PollScriptTable& scriptTable() override { return table_; }
    ResultsModel& results() override { return results_; }
    int engineCount() const override { return 1; }
    int selectedEngineCount() const override { return 1; }
    bool isEngineSelected(int) const override { return true; }
    std::string engineItem(int) const override { return engineName; }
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

// One curl process fetching every URL of `config` over kept-alive connections.
double timeCurl(const std::filesystem::path& config) {
    std::vector<std::string> arguments = {"/usr/bin/curl", "--silent", "--show-error",
                                          "--fail",        "--config", config.string()};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start curl");
    int status = 0;
    waitpid(child, &status, 0);
    const double seconds = secondsSince(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("curl failed");
    return seconds;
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
        db::Database database(session);
        database.setDirectory(folder / "Data");
        database.connect();
        db::Table table(database, "SE3Table");
        table.setTableName("SE3");
        table.setIndexName("SEName");
        table.open();
        SE3PollScriptTable scripts(table);

        double bestPoll = 1e9;
        double bestCurl = 1e9;
        for (int round = 0; round < rounds; ++round) {
            SilentWindow window(scripts, pagesPolled * 10 - 1);
            RecordingNetwork network;
            PollRun run(window, network);
            const auto start = Clock::now();
            run.run();
            const double pollSeconds = secondsSince(start);
            if (static_cast<int>(network.urls.size()) != pagesPolled ||
                window.lastCaption != "Done... 100%")
                throw std::runtime_error("the poll fetched " + std::to_string(network.urls.size()) +
                                         " pages, ending with \"" + window.lastCaption + "\"");

            std::ofstream config(folder / "curl.cfg", std::ios::trunc);
            for (const std::string& url : network.urls)
                config << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
            config.close();
            const double curlSeconds = timeCurl(folder / "curl.cfg");
            std::printf("round %d: poll %.3f s, curl %.3f s, ratio %.2f\n", round + 1, pollSeconds,
                        curlSeconds, pollSeconds / curlSeconds);
            bestPoll = std::min(bestPoll, pollSeconds);
            bestCurl = std::min(bestCurl, curlSeconds);
        }
        std::printf("best of %d: poll of %d pages %.3f s (%.0f us a page), curl %.3f s (%.0f us a "
                    "page), ratio %.2f (target at most 1.25)\n",
                    rounds, pagesPolled, bestPoll, bestPoll / pagesPolled * 1e6, bestCurl,
                    bestCurl / pagesPolled * 1e6, bestPoll / bestCurl);
        server.stop();
        std::filesystem::remove_all(folder);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "bench_poll_vs_curl: " << error.what() << '\n';
        return 1;
    }
}
