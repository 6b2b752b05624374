/*
 * Checks the demo engines at two levels. The pure corpus functions map an engine, a term and a
 * rank to a made-up site and back. The DemoServer serves a DemoSite over real loopback TCP
 * connections. Each test builds its fixture site and server, schedules failures on the site where
 * needed, then sends raw HTTP requests through exchange. It checks status lines, headers and
 * bodies, plus the site's own record of the results it served and the page requests it counted.
 */
#include "platform/net/TcpConnection.h"
#include "tools/demoengine/DemoCorpus.h"
#include "tools/demoengine/DemoServer.h"
#include "tools/demoengine/DemoSite.h"

#include <chrono>
#include <set>

#include <gtest/gtest.h>

namespace tidemark::demo {
namespace {

// ---- the made-up corpus and its ranking ---------------------------------------------------------

TEST(DemoCorpusTest, SitesAreMadeUpAndNeverContainOneAnother) {
    std::set<std::string> sites;
    for (int i = 0; i < corpusSize(); ++i) {
        const std::string site = corpusSite(i);
        // Only reserved top-level names are used, so no demo result can point at a real site.
        const bool madeUp = site.ends_with(".example") || site.ends_with(".test");
        EXPECT_TRUE(madeUp) << site;
        EXPECT_EQ(site.find('.'), site.rfind('.')) << site; // one dot: the top-level domain's
        sites.insert(site);
    }
    // The set holds each site once, so equal sizes mean no site repeats across the corpus.
    EXPECT_EQ(static_cast<int>(sites.size()), corpusSize());
}

TEST(DemoCorpusTest, EachSiteAppearsOncePerCycleOfRanksAndItsFirstRankIsKnown) {
    // The empty term is included to show that ranking still yields a full cycle without any search
    // text.
    for (const char* term : {"blue widgets", "x", ""}) {
        std::set<std::string> seen;
        for (int rank = 1; rank <= corpusSize(); ++rank) {
            const std::string site = siteAt("aurora", term, rank);
            EXPECT_TRUE(seen.insert(site).second) << term << " rank " << rank;
            // Checking every 97th rank spot-checks that firstRankOf inverts siteAt without looking
            // up every rank.
            if (rank % 97 == 0) {
                EXPECT_EQ(firstRankOf("aurora", term, site), rank);
            }
        }
        // The order repeats with period corpusSize: rank 3 and rank 3 + corpusSize name the same
        // site.
        EXPECT_EQ(siteAt("aurora", term, 3), siteAt("aurora", term, 3 + corpusSize()));
    }
    // The first two results differ between engines, so each engine has its own ranking for the
    // same term.
    EXPECT_NE(siteAt("aurora", "blue widgets", 1) + siteAt("aurora", "blue widgets", 2),
              siteAt("borealis", "blue widgets", 1) + siteAt("borealis", "blue widgets", 2));
    // A site outside the corpus has no rank and gets 0.
    EXPECT_EQ(firstRankOf("aurora", "t", "real-site.com"), 0);
}

// ---- the server over real sockets ---------------------------------------------------------------

class DemoServerTest : public ::testing::Test {
protected:
    DemoSite site;
    // The server is declared after the site it serves, so the site is built first and outlives it.
    DemoServer server{site};

    // Sends raw request bytes on `connection` and reads one answer with a Content-Length body, or
    // up to the close.
    static std::string exchange(net::TcpConnection& connection, const std::string& target,
                                const std::string& extraHeaders = "") {
        connection.write(
            "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n", 2000);
        std::string answer;
        char buffer[65536];
        while (true) {
            // The body is only judged complete once the blank line that ends the head has arrived.
            const auto headEnd = answer.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                const auto lengthAt = answer.find("Content-Length: ");
                // Content-Length counts only if it appears inside the head, so the same text in a
                // body is ignored.
                if (lengthAt != std::string::npos && lengthAt < headEnd) {
                    const std::size_t length = std::stoul(answer.substr(lengthAt + 16));
                    // For example, with the head ending at offset 100 and a length of 10, the
                    // answer is whole at 114 bytes: 100 + 4 for the blank line + 10.
                    if (answer.size() >= headEnd + 4 + length)
                        return answer;
                }
            }
            // A read that returns nothing ends the exchange with what has arrived so far. This is
            // how a closed or close-framed answer is taken whole.
            const std::size_t n = connection.read(buffer, sizeof buffer, 3000);
            if (n == 0)
                return answer;
            answer.append(buffer, n);
        }
    }

    std::unique_ptr<net::TcpConnection> connect() {
        return net::TcpConnection::open("127.0.0.1", server.port(), 2000);
    }
};

TEST_F(DemoServerTest, ServesManyPagesOnOneKeptAliveConnection) {
    auto connection = connect();
    // Three requests on one connection fetch pages starting at 0, 10 and 20, ten results each.
    for (int start = 0; start < 30; start += 10) {
        const std::string answer = exchange(
            *connection, "/aurora/search?q=blue+widgets&r=k&start=" + std::to_string(start));
        ASSERT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer.substr(0, 200);
        EXPECT_NE(answer.find("Connection: keep-alive"), std::string::npos);
        // The last result on a page is numbered start + 10, and its first links to the site at
        // rank start + 1.
        EXPECT_NE(answer.find("data-n=\"" + std::to_string(start + 10) + "\""), std::string::npos);
        EXPECT_NE(answer.find("http://" + siteAt("aurora", "blue widgets", start + 1) + "/"),
                  std::string::npos);
    }
    // The site records one entry per result served: 3 pages × 10 = 30, with the last entry at rank
    // 30 on page 3.
    const auto served = site.served();
    ASSERT_EQ(served.size(), 30u);
    EXPECT_EQ(served.front().rank, 1);
    EXPECT_EQ(served.back().page, 3);
    EXPECT_EQ(served.back().site, siteAt("aurora", "blue widgets", 30));
}

TEST_F(DemoServerTest, ScheduledFailuresComeInOrderThenPagesAgain) {
    site.setSlowMillis(300);
    // The four failures are used up one per request, in the order listed.
    site.scheduleFailures("borealis", {FailureKind::ServerError, FailureKind::Unavailable,
                                       FailureKind::ShortPage, FailureKind::Slow});
    auto connection = connect();
    const std::string target = "/borealis/results?query=a%20b";
    EXPECT_EQ(exchange(*connection, target).rfind("HTTP/1.1 500 ", 0), 0u);
    EXPECT_EQ(exchange(*connection, target).rfind("HTTP/1.1 503 ", 0), 0u);
    const std::string shortPage = exchange(*connection, target);
    EXPECT_NE(shortPage.find("Content-Length: 10\r\n"), std::string::npos);
    // None of the failed answers recorded a served result.
    EXPECT_TRUE(site.served().empty());

    const auto start = std::chrono::steady_clock::now();
    // The slow answer is timed with a raw write and read, so the measurement covers only the wait
    // for its first bytes.
    connection->write("GET " + target + " HTTP/1.1\r\nHost: h\r\n\r\n", 2000);
    char buffer[256];
    EXPECT_GT(connection->read(buffer, sizeof buffer, 3000), 0u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    // All four requests are counted as page requests, failed or not.
    EXPECT_EQ(site.pageRequests("borealis"), 4);
}

TEST_F(DemoServerTest, AHangUpClosesTheConnectionWithoutAnAnswer) {
    site.scheduleFailures("dune", {FailureKind::HangUp});
    auto connection = connect();
    // A hang-up closes the connection before any byte is sent, so exchange returns an empty
    // string.
    EXPECT_EQ(exchange(*connection, "/dune/?s=x&sid=ABCDEFGH"), "");
}

TEST_F(DemoServerTest, ControlPagesQueueFailuresAndReportRanks) {
    auto connection = connect();
    // The control page queues a 503 for cirrus. The next cirrus request uses it up, and the one
    // after that succeeds.
    EXPECT_NE(exchange(*connection, "/__fail?engine=cirrus&kinds=503").find("queued"),
              std::string::npos);
    EXPECT_EQ(exchange(*connection, "/cirrus/q/a-b").rfind("HTTP/1.1 503 ", 0), 0u);
    EXPECT_EQ(exchange(*connection, "/cirrus/q/a-b").rfind("HTTP/1.1 200 ", 0), 0u);
    const std::string rank = exchange(*connection, "/__site?engine=cirrus&term=a%20b&rank=3");
    EXPECT_NE(rank.find(siteAt("cirrus", "a b", 3)), std::string::npos);
    const std::string served = exchange(*connection, "/__served");
    // The served report has one tab-separated line per result: engine, term, page, rank and site.
    // The term taken from the path a-b is recorded as a b.
    EXPECT_NE(served.find("cirrus\ta b\t1\t7\t" + siteAt("cirrus", "a b", 7) + "\n"),
              std::string::npos);
    // An engine name the server does not know makes the control page answer 400.
    EXPECT_EQ(exchange(*connection, "/__fail?engine=nowhere&kinds=500").rfind("HTTP/1.1 400 ", 0),
              0u);
}

TEST_F(DemoServerTest, RejectsMalformedRandomValuesAndUnknownPages) {
    auto connection = connect();
    // A sid of seven letters is refused where eight are accepted, and r=KK is refused where r=k is
    // accepted.
    EXPECT_EQ(exchange(*connection, "/dune/?s=x&sid=ABCDEFG").rfind("HTTP/1.1 400 ", 0), 0u);
    EXPECT_EQ(exchange(*connection, "/aurora/search?q=x&r=KK").rfind("HTTP/1.1 400 ", 0), 0u);
    EXPECT_EQ(exchange(*connection, "/nowhere").rfind("HTTP/1.1 404 ", 0), 0u);
}

// Past its last result every engine answers as one that has run out: with a page too short for a
// poll to take (under ten characters once its leading line breaks are gone), which it counts as a
// failed fetch. The page before it still lists the last results.
TEST_F(DemoServerTest, PastItsLastResultAnEngineAnswersWithAShortPage) {
    const struct {
        const char* lastPage;
        const char* pastTheEnd;
        const char* lastResult;
    } engines[] = {
        {"/aurora/search?q=x&r=k&start=9990", "/aurora/search?q=x&r=k&start=10000",
         "data-n=\"10000\""},
        {"/borealis/results?query=x&page=8", "/borealis/results?query=x&page=9", "Page 8"},
        {"/cirrus/q/x/7", "/cirrus/q/x/8", "<h3 class=\"c\">49. "},
        {"/dune/?s=x&sid=ABCDEFGH&first=990", "/dune/?s=x&sid=ABCDEFGH&first=1000", "page 100"},
        {"/estuary/s?k=x&o=135", "/estuary/s?k=x&o=150", "<!--r150-->"},
    };
    // Each answer is read up to the close, whatever its framing.
    const std::string closing = "Connection: close\r\n";
    for (const auto& engine : engines) {
        // Each request uses a fresh connection and asks for Connection: close, so exchange reads
        // until the close whatever framing the engine uses.
        const std::string last = exchange(*connect(), engine.lastPage, closing);
        EXPECT_EQ(last.rfind("HTTP/1.1 200 ", 0), 0u) << engine.lastPage;
        EXPECT_NE(last.find(engine.lastResult), std::string::npos) << engine.lastPage;

        const std::string past = exchange(*connect(), engine.pastTheEnd, closing);
        EXPECT_EQ(past.rfind("HTTP/1.1 200 ", 0), 0u) << engine.pastTheEnd;
        // The body starts after the blank line. Its leading line breaks are stripped before
        // measuring, as a poll would strip them.
        std::string body = past.substr(past.find("\r\n\r\n") + 4);
        body.erase(0, body.find_first_not_of("\r\n"));
        EXPECT_LT(body.size(), 10u) << engine.pastTheEnd << ": " << body;
    }
}

TEST_F(DemoServerTest, EstuaryEndsItsAnswersByClosing) {
    auto connection = connect();
    // Estuary answers without Content-Length, so this exchange only ends when the server closes
    // the connection.
    const std::string answer = exchange(*connection, "/estuary/s?k=a_b&o=15");
    EXPECT_NE(answer.find("Connection: close\r\n"), std::string::npos);
    EXPECT_EQ(answer.find("Content-Length"), std::string::npos);
    // An offset of 15 starts the page at result 16.
    EXPECT_NE(answer.find("<!--r16-->"), std::string::npos);
    // The next-page link carries the next offset, 15 + 15 = 30, inside an escaped path.
    EXPECT_NE(answer.find("%2Festuary%2Fs?k=a_b&amp;o=30"), std::string::npos);
    EXPECT_NE(answer.find("</html>\r\n"), std::string::npos);
}

} // namespace
} // namespace tidemark::demo
