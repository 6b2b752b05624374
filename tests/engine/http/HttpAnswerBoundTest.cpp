// The bound on a GET's whole answer: a server that sends a byte just before each read timeout
// would otherwise keep one fetch going for as long as it likes.
#include "engine/http/HttpClient.h"
#include "platform/net/WaitDeadline.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/LoopbackHttpServer.h"

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tidemark::test {
namespace {

using http::HttpClient;
using http::HttpSettings;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Each wait of the client lasts at most 100 ms, so its answers must come within 1200 ms; the
// servers below send a byte every 25 ms.
constexpr int kReadTimeoutMs = 100;
constexpr int kPauseMs = 25;
constexpr auto kAnswerBound = kReadTimeoutMs * HttpClient::kAnswerTimeoutFactor * 1ms;

HttpSettings settingsWithReadTimeout(int readTimeout) {
    HttpSettings settings;
    settings.readTimeout = readTimeout;
    settings.handleRedirects = true;
    settings.redirectMaximum = 15;
    return settings;
}

// An answer that starts with `pieces` and then trickles `endless` without end.
ScriptedReply trickling(std::vector<std::string> pieces, std::string endless) {
    ScriptedReply reply;
    reply.pieces = std::move(pieces);
    reply.pauseMs = kPauseMs;
    reply.endless = std::move(endless);
    return reply;
}

struct TrickleCase {
    const char* name;
    ScriptedReply reply;
    // What the GET ends with: the whole answer took too long, or the status error of an error
    // answer whose body was cut short.
    std::string message;
};

void PrintTo(const TrickleCase& c, std::ostream* out) {
    *out << c.name;
}

class AnswerBoundTest : public ::testing::TestWithParam<TrickleCase> {};

TEST_P(AnswerBoundTest, ATricklingAnswerFailsOnceTwelveReadTimeoutsHavePassed) {
    LoopbackHttpServer server;
    server.reply(GetParam().reply);
    server.reply("HTTP/1.1 200 OK\r\nContent-Length: 13\r\n\r\nthe next page");
    HttpClient client(settingsWithReadTimeout(kReadTimeoutMs));
    // Without the bound the fetch would never end: the test gives up on it after five seconds.
    const net::ScopedWaitDeadline giveUp;
    net::abandonWaitsAt(Clock::now() + 5s);

    const auto start = Clock::now();
    EXPECT_EQ(messageOf([&] { client.Get(server.url("/slow")); }), GetParam().message);
    const auto took = Clock::now() - start;
    EXPECT_GE(took, kAnswerBound);
    EXPECT_LE(took, kAnswerBound + 800ms);
    // One request: a redirect whose body came too slowly is not followed.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].rfind("GET /slow HTTP/1.1\r\n", 0), 0u);

    // The next GET has a bound of its own, and a new connection.
    EXPECT_EQ(client.Get(server.url("/next")), "the next page");
    const std::vector<int> connections = server.connectionOfRequests();
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_NE(connections[0], connections[1]);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerBoundTest,
    ::testing::Values(
        TrickleCase{"headLine", trickling({"HTTP/1.1 200 OK\r\nX-Slow: "}, "y"), "Read Timeout"},
        TrickleCase{"lengthBody",
                    trickling({"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n"}, "x"),
                    "Read Timeout"},
        TrickleCase{
            "chunkedBody",
            trickling({"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"}, "1\r\nx\r\n"),
            "Read Timeout"},
        TrickleCase{"bodyUpToTheClose", trickling({"HTTP/1.1 200 OK\r\n\r\n"}, "x"),
                    "Read Timeout"},
        TrickleCase{"redirectBody",
                    trickling({"HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\n\r\n"}, "x"),
                    "Read Timeout"},
        TrickleCase{"errorBody",
                    trickling({"HTTP/1.1 500 Oops\r\nContent-Length: 100000\r\n\r\n"}, "x"),
                    "HTTP/1.1 500 Oops"}),
    [](const ::testing::TestParamInfo<TrickleCase>& info) { return info.param.name; });

// Each answer of a chain of redirects comes well within the read timeout; the chain as a whole
// does not come within the bound.
TEST(AnswerBound, ARedirectChainCountsAsOneAnswer) {
    LoopbackHttpServer server;
    for (int i = 0; i < 14; ++i)
        server.reply(ScriptedReply{{"HTTP/1.1 302 Found\r\n", "Location: /hop" + std::to_string(i) +
                                                                  "\r\nContent-Length: 0\r\n\r\n"},
                                   80});
    HttpClient client(settingsWithReadTimeout(kReadTimeoutMs));

    const auto start = Clock::now();
    EXPECT_EQ(messageOf([&] { client.Get(server.url("/")); }), "Read Timeout");
    EXPECT_LE(Clock::now() - start, kAnswerBound + 800ms);
    // Each hop takes about 160 ms: the bound of 1200 ms ends the chain after eight of them.
    EXPECT_GE(server.requests().size(), 6u);
    EXPECT_LE(server.requests().size(), 9u);
}

// A page of `size` bytes that come one every kPauseMs after the head.
ScriptedReply slowPage(std::size_t size) {
    ScriptedReply reply;
    reply.pieces = {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n"};
    for (std::size_t i = 0; i < size; ++i)
        reply.pieces.push_back("z");
    reply.pauseMs = kPauseMs;
    return reply;
}

TEST(AnswerBound, SlowAnswersThatNeedNoBoundAreKept) {
    const struct {
        int readTimeout;
        std::size_t size;
    } cases[] = {
        {kReadTimeoutMs, 20}, // about 525 ms in all, well within the bound
        {0, 50},              // 0 has no limit, and twelve times nothing is no bound either
    };
    for (const auto& c : cases) {
        LoopbackHttpServer server;
        server.reply(slowPage(c.size));
        HttpClient client(settingsWithReadTimeout(c.readTimeout));
        EXPECT_EQ(client.Get(server.url("/")), std::string(c.size, 'z')) << c.readTimeout;
    }
}

} // namespace
} // namespace tidemark::test
