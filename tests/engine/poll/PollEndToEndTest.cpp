// The poll run against the demo search engine on 127.0.0.1: the real HTTP client, network
// settings read from a hive, the demo scripts in a real enciphered SE3 built by the table builder.
#include "engine/poll/HttpPollNetwork.h"
#include "engine/poll/PollRun.h"
#include "engine/poll/SE3PollScriptTable.h"
#include "platform/net/IdleHook.h"
#include "platform/tables/Database.h"
#include "platform/tables/Session.h"
#include "platform/tables/Table.h"
#include "tests/engine/poll/PollFakes.h"
#include "tests/support/TestPaths.h"
#include "tools/demoengine/DemoCorpus.h"
#include "tools/demoengine/DemoServer.h"
#include "tools/demoengine/DemoSetup.h"
#include "tools/demoengine/DemoSite.h"

#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

namespace tidemark::test {
namespace {

using demo::FailureKind;

const std::string term = "blue widgets";
const std::string password = "end-to-end table password";

struct DemoEngineUnderTest {
    const char* id;   // in the demo engine's URLs and its record of served results
    const char* name; // the script's Name
    bool tagFirst;    // the page head counts as a result of its own
};

const DemoEngineUnderTest demoEngines[] = {
    {"aurora", "Aurora Search (demo)", false}, {"borealis", "Borealis (demo)", false},
    {"cirrus", "Cirrus (demo)", false},        {"dune", "Dune (demo)", true},
    {"estuary", "Estuary (demo)", false},
};

// Given the demo engine serving on a free port, the demo scripts in SE3 and a hive whose network
// settings allow three retries with a short read timeout.
class PollEndToEndTest : public ::testing::Test {
protected:
    TempDir folder;
    demo::DemoSite site;
    demo::DemoServer server{site};
    db::Session session;
    db::Database database{session};
    db::Table table{database, "SE3Table"};
    std::unique_ptr<SE3PollScriptTable> scripts;
    std::unique_ptr<RecordingPollWindow> window;
    HttpPollNetwork network;

    void SetUp() override {
        const std::filesystem::path data = folder / "Data";
        demo::buildDemoScriptTable(binaryDir() / "tools/tidemark-tablebuilder",
                                   sourceDir() / "tools/demo/se3-demo.json", server.baseUrl(), data,
                                   password);
        demo::DemoHiveValues hive;
        hive.dataFolder = data.string() + "/";
        hive.exeFolder = folder.path().string() + "/";
        hive.tablePassword = password;
        hive.readTimeoutMs = 800;
        hive.retryTimes = 3;
        writeFile(folder / "hklm.reg", demo::demoHiveText(hive));
        ::setenv("TIDEMARK_HKLM", (folder / "hklm.reg").c_str(), 1);

        session.addPassword(password);
        database.setDirectory(data);
        database.connect();
        table.setTableName("SE3");
        table.setIndexName("SEName");
        table.open();
        scripts = std::make_unique<SE3PollScriptTable>(table);
        window = std::make_unique<RecordingPollWindow>(*scripts);
        window->term = term;
        for (const DemoEngineUnderTest& engine : demoEngines)
            window->engines.push_back({engine.name, true});
        site.setSlowMillis(1500); // well past the read timeout of 800 ms
    }

    void TearDown() override { ::unsetenv("TIDEMARK_HKLM"); }

    void runPoll() {
        PollRun run(*window, network);
        run.setPause([](int) {}); // the scripts' short random waits are not what is tested here
        run.run();
    }

    // "Rank@Page Engine" for every row.
    std::vector<std::string> rowKeys() const {
        std::vector<std::string> keys;
        for (const auto& row : window->rows()) {
            const auto nameEnd = row[5].find("-->");
            keys.push_back(row[1] + "@" + row[2] + " " + row[5].substr(4, nameEnd - 4));
        }
        return keys;
    }

    // What the rows must be: every result the demo engine served at `site`, or every result when
    // `site` is empty, at the rank the run counts (a TagFirst engine counts each page's head too).
    std::vector<std::string> expectedKeys(const std::string& wanted) const {
        std::map<std::string, const DemoEngineUnderTest*> byId;
        for (const DemoEngineUnderTest& engine : demoEngines)
            byId[engine.id] = &engine;
        std::vector<std::string> keys;
        for (const DemoEngineUnderTest& engine : demoEngines) {
            for (const demo::ServedResult& served : site.served()) {
                if (served.engine != engine.id || served.term != term ||
                    (!wanted.empty() && served.site != wanted))
                    continue;
                const int rank = served.rank + (engine.tagFirst ? served.page : 0);
                keys.push_back(std::to_string(rank) + "@" + std::to_string(served.page) + " " +
                               engine.name);
            }
        }
        return keys;
    }
};

TEST_F(PollEndToEndTest, EveryServedResultBecomesARowAtItsRankAndPageDespiteFailures) {
    site.scheduleFailures("aurora", {FailureKind::ServerError, FailureKind::HangUp});
    site.scheduleFailures(
        "borealis", {FailureKind::ShortPage, FailureKind::Unavailable, FailureKind::EmptyPage});
    site.scheduleFailures("cirrus", {FailureKind::Slow});
    site.scheduleFailures("dune", {FailureKind::Unavailable});
    site.scheduleFailures("estuary", {FailureKind::HangUp});
    // Every result link holds "http://", so with "Any Match" every result is a hit.
    window->urlText = "http://";
    window->anyMatchTicked = true;
    window->depth = 40;
    runPoll();

    const auto expected = expectedKeys("");
    EXPECT_THAT(rowKeys(), ::testing::ElementsAreArray(expected));
    // Pages: 4 Aurora (10 each), 5 Borealis (8), 6 Cirrus (7), 4 Dune (10 and the head), 3
    // Estuary (15), each reached up to the depth of 40.
    EXPECT_EQ(expected.size(), 40u + 40 + 42 + 40 + 45);
    EXPECT_EQ(site.pageRequests("aurora"), 4 + 2);
    EXPECT_EQ(site.pageRequests("borealis"), 5 + 3);
    EXPECT_EQ(site.pageRequests("cirrus"), 6 + 1);
    EXPECT_EQ(site.pageRequests("dune"), 4 + 1);
    EXPECT_EQ(site.pageRequests("estuary"), 3 + 1);
    EXPECT_EQ(window->captions().back(), "Done... 100%");
    for (const std::string& caption : window->captions())
        EXPECT_EQ(caption.find("Error: "), std::string::npos) << caption;
}

TEST_F(PollEndToEndTest, ExactMatchFindsOneSiteWhereverTheEnginesServedIt) {
    const std::string wanted = demo::siteAt("borealis", term, 13);
    window->urlText = wanted;
    window->depth = 60;
    runPoll();

    const auto expected = expectedKeys(wanted);
    ASSERT_FALSE(expected.empty());
    EXPECT_THAT(rowKeys(), ::testing::ElementsAreArray(expected));
    EXPECT_THAT(rowKeys(), ::testing::Contains("13@2 Borealis (demo)"));
    const auto rows = window->rows();
    const auto borealis = std::find_if(rows.begin(), rows.end(), [](const ResultsModel::Row& row) {
        return row[5].find("Borealis") != std::string::npos;
    });
    ASSERT_NE(borealis, rows.end());
    EXPECT_EQ((*borealis)[3], "<a href=\"http://" + wanted + "\">" + wanted + "</a>");
    EXPECT_EQ((*borealis)[4], "<!--blue widgets--><a href=\"" + server.baseUrl() +
                                  "/borealis/results?query=blue%20widgets&page=2\">blue "
                                  "widgets</a>");
    EXPECT_EQ((*borealis)[5], "<!--Borealis (demo)--><a href=\"" + server.baseUrl() +
                                  "/borealis/\">Borealis (demo)</a>");
}

// Dune lists 1,000 results on 100 pages. At the largest depth the run must end when the results
// end, not page on through thousands of empty pages to the depth.
TEST_F(PollEndToEndTest, AnEngineThatRunsOutOfResultsEndsAfterItsRetries) {
    window->engines = {{"Dune (demo)", true}};
    window->urlText = "http://";
    window->anyMatchTicked = true;
    window->depth = 9999;
    // Should the run page on, the user gives up on it.
    const net::ScopedIdleHook user([this] {
        if (site.pageRequests("dune") > 300)
            window->members.StopRequested = true;
    });
    runPoll();

    // A hundred pages, then the page past the last result four times (RetryLimit 3).
    EXPECT_EQ(site.pageRequests("dune"), 100 + 4);
    EXPECT_EQ(rowKeys().size(), 1000u);
    EXPECT_THAT(window->captions(), ::testing::Contains("Error: Minimal data returned"));
    EXPECT_EQ(window->captions().back(), "Done... 100%");
}

TEST_F(PollEndToEndTest, APageThatKeepsFailingEndsOnlyItsEngine) {
    site.scheduleFailures("aurora", {FailureKind::ServerError, FailureKind::ServerError,
                                     FailureKind::ServerError, FailureKind::ServerError});
    window->engines = {{"Aurora Search (demo)", true}, {"Cirrus (demo)", true}};
    window->urlText = "http://";
    window->anyMatchTicked = true;
    window->depth = 7;
    runPoll();

    EXPECT_EQ(site.pageRequests("aurora"), 4); // RetryLimit 3: four fetches of the first page
    EXPECT_THAT(window->captions(),
                ::testing::Contains("Error: HTTP/1.1 500 Internal Server Error"));
    EXPECT_EQ(rowKeys().size(), 7u);
    EXPECT_EQ(rowKeys().front(), "1@1 Cirrus (demo)");
}

} // namespace
} // namespace tidemark::test
