// The poll run against servers that trickle or never stop sending: the real HTTP client on a
// loopback server, the window, table and Stop button faked. The window's idle hook stands for the
// user, who presses Stop or closes the window while the client waits.
#include "engine/http/HttpClient.h"
#include "engine/poll/PollRun.h"
#include "platform/net/IdleHook.h"
#include "tests/engine/poll/PollFakes.h"
#include "tests/support/LoopbackHttpServer.h"

#include <chrono>
#include <memory>
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tidemark::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Given two engines whose every page comes from one loopback server.
class PollHostileServerTest : public ::testing::Test {
protected:
    FakeScriptTable table;
    RecordingPollWindow window{table};
    FakeNetwork network;
    LoopbackHttpServer server;
    std::unique_ptr<http::HttpClient> client;
    std::optional<Clock::time_point> firstFetch;
    // When the user acted (pressed Stop or closed the window), and when the run returned.
    std::optional<Clock::time_point> userActed;
    Clock::time_point runEnded;

    void SetUp() override {
        for (const char* name : {"Alpha", "Beta"}) {
            table.scripts[name] = listScript(name);
            window.engines.push_back({name, true});
        }
        network.respond = [this](const std::string&) {
            if (!firstFetch)
                firstFetch = Clock::now();
            return client->Get(server.url("/results"));
        };
    }

    // Runs the poll while the user does `act` (once) 100 ms into the first fetch.
    void runPollWhileUser(int readTimeout, const std::function<void()>& act) {
        network.readTimeout = readTimeout;
        http::HttpSettings settings;
        settings.readTimeout = readTimeout;
        client = std::make_unique<http::HttpClient>(settings);
        const net::ScopedIdleHook user([&] {
            if (firstFetch && !userActed && Clock::now() - *firstFetch >= 100ms) {
                userActed = Clock::now();
                act();
            }
        });
        PollRun run(window, network);
        run.setPause([](int) {});
        run.run();
        runEnded = Clock::now();
    }

    void pressStop() { window.members.StopRequested = true; }
    void closeWindow() { window.closing = true; }

    Clock::duration fromUserToEnd() const { return runEnded - userActed.value(); }
};

// An answer of a hundred bytes that arrive one every 50 ms: each wait is short, so no read
// timeout ever ends it.
ScriptedReply tricklingPage() {
    ScriptedReply reply;
    reply.pieces.push_back("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
    for (int i = 0; i < 100; ++i)
        reply.pieces.push_back("x");
    reply.pauseMs = 50;
    return reply;
}

struct StopCase {
    int readTimeout;
    Clock::duration atLeast, atMost;
};

class PollStopDuringATricklingFetchTest : public PollHostileServerTest,
                                          public ::testing::WithParamInterface<StopCase> {};

TEST_P(PollStopDuringATricklingFetchTest, TheFetchGetsTheReadTimeoutThenEndsWithoutAFailure) {
    server.reply(tricklingPage());
    runPollWhileUser(GetParam().readTimeout, [this] { pressStop(); });
    EXPECT_GE(fromUserToEnd(), GetParam().atLeast);
    EXPECT_LE(fromUserToEnd(), GetParam().atMost);
    EXPECT_EQ(network.requestedUrls.size(), 1u);
    EXPECT_THAT(window.rows(), IsEmpty());
    // No failure caption: Beta starts and ends at its first pass, as after any Stop.
    EXPECT_THAT(window.captions(), ElementsAre("Working ... 0%", "Working ... 0% Alpha",
                                               "Working ... 0% Beta", "Done... 100%"));
    EXPECT_THAT(table.lookups, ElementsAre("Alpha", "Beta"));
}

INSTANTIATE_TEST_SUITE_P(ReadTimeouts, PollStopDuringATricklingFetchTest,
                         ::testing::Values(StopCase{400, 300ms, 2s},
                                           // A read timeout of 0 waits for ever: Stop ends the
                                           // fetch within a second instead.
                                           StopCase{0, 400ms, 1s}),
                         [](const ::testing::TestParamInfo<StopCase>& info) {
                             return "ReadTimeout" + std::to_string(info.param.readTimeout);
                         });

TEST_F(PollHostileServerTest, AFetchThatFinishesInTimeAfterStopIsProcessedAsBefore) {
    const std::string page = listPage(10, 2);
    ScriptedReply reply;
    reply.pieces = {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(page.size()) +
                        "\r\n\r\n" + page.substr(0, 40),
                    page.substr(40, 40), page.substr(80, 40), page.substr(120)};
    reply.pauseMs = 60;
    server.reply(reply);
    runPollWhileUser(2000, [this] { pressStop(); });
    EXPECT_EQ(network.requestedUrls.size(), 1u);
    EXPECT_THAT(window.captions(),
                ElementsAre("Working ... 0%", "Working ... 0% Alpha", "100% Alpha",
                            "Working ... 0% Beta", "Done... 100%"));
    ASSERT_EQ(window.rows().size(), 1u);
    EXPECT_EQ(window.rows()[0][1], "2");
}

TEST_F(PollHostileServerTest, AClosingWindowEndsATricklingFetchAndTheRunAtOnce) {
    server.reply(tricklingPage());
    runPollWhileUser(0, [this] { closeWindow(); });
    EXPECT_LE(fromUserToEnd(), 1s);
    EXPECT_THAT(table.lookups, ElementsAre("Alpha"));
    EXPECT_THAT(window.rows(), IsEmpty());
    EXPECT_EQ(window.events.back(), "cursor default");
}

TEST_F(PollHostileServerTest, AClosingWindowEndsTheWaitBeforeAFetch) {
    table.scripts["Alpha"].record.Delay = 5000;
    table.scripts["Alpha"].record.Delay2 = 5000;
    const auto start = Clock::now();
    const net::ScopedIdleHook user([&] {
        if (Clock::now() - start >= 100ms)
            closeWindow();
    });
    PollRun run(window, network); // with the wait as the run makes it
    run.run();
    EXPECT_LE(Clock::now() - start, 2s);
    EXPECT_THAT(network.requestedUrls, IsEmpty());
    EXPECT_EQ(window.events.back(), "cursor default");
}

// A byte a second never lets a wait of 2000 ms run out; the answer as a whole gets twelve read
// timeouts, 24 s, and then fails as a read timeout does: the page is tried again.
TEST_F(PollHostileServerTest, ATricklingPageFailsAfterTwelveReadTimeoutsAndIsTriedAgain) {
    window.engines.pop_back();
    ScriptedReply trickle;
    trickle.pieces = {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n"};
    for (int i = 0; i < 100; ++i)
        trickle.pieces.push_back("x");
    trickle.pauseMs = 1000;
    server.reply(trickle);
    const std::string page = listPage(10, 4);
    server.reply("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(page.size()) + "\r\n\r\n" +
                 page);
    network.retryLimit = 1;
    runPollWhileUser(2000, [] {});
    const auto took = runEnded - firstFetch.value();
    EXPECT_GE(took, 24s);
    EXPECT_LE(took, 27s);
    EXPECT_EQ(network.requestedUrls.size(), 2u);
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[0], server.requests()[1]);
    EXPECT_THAT(window.captions(), ElementsAre("Working ... 0%", "Working ... 0% Alpha",
                                               "Read Timeout", "100% Alpha", "Done... 100%"));
    ASSERT_EQ(window.rows().size(), 1u);
    EXPECT_EQ(window.rows()[0][1], "4");
}

TEST_F(PollHostileServerTest, APagePastTheBoundIsAFailedFetchAndTheRunGoesOn) {
    window.engines.pop_back();
    ScriptedReply endless;
    endless.pieces = {"HTTP/1.1 200 OK\r\n\r\n"};
    endless.endless = std::string(65536, 'x');
    server.reply(endless);
    server.reply("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(listPage(10, 3).size()) +
                 "\r\n\r\n" + listPage(10, 3));
    runPollWhileUser(2000, [] {});
    EXPECT_EQ(network.requestedUrls.size(), 2u);
    EXPECT_THAT(window.captions(),
                ElementsAre("Working ... 0%", "Working ... 0% Alpha",
                            "Answer body larger than 32 MiB.", "100% Alpha", "Done... 100%"));
    ASSERT_EQ(window.rows().size(), 1u);
    EXPECT_EQ(window.rows()[0][1], "3");
}

} // namespace
} // namespace tidemark::test
