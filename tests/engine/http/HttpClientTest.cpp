#include "engine/http/HttpClient.h"

#include "engine/http/HttpErrors.h"
#include "platform/net/IdleHook.h"
#include "platform/net/NetErrors.h"
#include "platform/net/TcpListener.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/LoopbackHttpServer.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace tidemark;
using namespace tidemark::http;
using tidemark::test::LoopbackHttpServer;
using tidemark::test::messageOf;
using tidemark::test::ScriptedReply;
using namespace std::string_literals;

namespace {

// The tests append this line to the heads they expect byte for byte, so any change to the agent
// the client sends breaks every exact comparison below.
const std::string kAgent = "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n";

// The client as the network settings leave it, with waits short enough for tests.
HttpSettings testSettings() {
    // A fresh object per call, so a test may change its copy without touching the others; each
    // field here shows up in some expectation, such as "Accept-Encoding: *" and the "filter" body
    // case, which relies on asciiFilter.
    HttpSettings settings;
    // Each wait ends after 500 ms, which keeps the "stalls" case short and makes it end with "Read
    // Timeout".
    settings.readTimeout = 500;
    settings.handleRedirects = true;
    settings.allowCookies = true;
    settings.redirectMaximum = 15;
    settings.acceptEncoding = "*";
    settings.asciiFilter = true;
    return settings;
}

// Content-Length always matches the body, so ok("one") gives "Content-Length: 3"; every extra
// header must end in \r\n, since they go straight before the blank line.
std::string ok(const std::string& body, const std::string& extraHeaders = "") {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
           extraHeaders + "\r\n" + body;
}

// If there is no \r\n, find gives npos and substr returns the whole text.
std::string firstLine(const std::string& request) {
    return request.substr(0, request.find("\r\n"));
}

// The port is never 80 here, so the expected Host header always carries it.
std::string hostHeader(const LoopbackHttpServer& server) {
    return "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
}

} // namespace

TEST(HttpClient, SendsTheRequestByteForByte) {
    LoopbackHttpServer server;
    server.reply(ok("page one"));
    HttpClient client(testSettings());
    EXPECT_EQ(client.Get(server.url("/search?q=a b&x=%41")), "page one");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0], "GET /search?q=a b&x=%41 HTTP/1.1\r\n" + hostHeader(server) +
                                        "Accept-Encoding: *\r\n" + kAgent + "\r\n");
}

// HTTP/1.0 adds "Connection: keep-alive"; contentRangeStart 100 gives the open-ended "bytes=100-"
// even though contentLength is set to 500.
TEST(HttpClient, HeaderConditionsOnTheWire) {
    LoopbackHttpServer server;
    server.reply(ok("x"));
    HttpSettings settings = testSettings();
    settings.protocolVersion = ProtocolVersion::Http10;
    settings.accept = "text/html, */*";
    settings.contentRangeStart = 100;
    settings.contentLength = 500;
    HttpClient client(settings);
    client.Get(server.url("/"));
    EXPECT_EQ(server.requests().at(0), "GET / HTTP/1.0\r\nConnection: keep-alive\r\n" +
                                           hostHeader(server) +
                                           "Accept: text/html, */*\r\nAccept-Encoding: *\r\n" +
                                           kAgent + "Range: bytes=100-\r\n\r\n");
}

// Through a proxy the request line carries the absolute URL with the port made explicit (":80")
// and the fragment "#top" dropped. Host keeps the port only when it is not the default. The
// keep-alive header becomes Proxy-Connection, and the credentials go into Proxy-Authorization.
TEST(HttpClient, ProxyFormWithAbsoluteUrlPortAndCredentials) {
    LoopbackHttpServer proxy;
    proxy.reply(ok("via proxy"));
    proxy.reply(ok("again"));
    HttpSettings settings = testSettings();
    settings.protocolVersion = ProtocolVersion::Http10;
    settings.proxy = {true, "secret", proxy.port(), "127.0.0.1", "user"};
    HttpClient client(settings);
    EXPECT_EQ(client.Get("http://engine.example/find?q=1#top"), "via proxy");
    EXPECT_EQ(proxy.requests().at(0),
              "GET http://engine.example:80/find?q=1 HTTP/1.0\r\nProxy-Connection: keep-alive\r\n"
              "Host: engine.example\r\nAccept-Encoding: *\r\n" +
                  kAgent + "Proxy-Authorization: Basic dXNlcjpzZWNyZXQ=\r\n\r\n");
    EXPECT_EQ(client.Get("http://other.example:8080/"), "again");
    EXPECT_EQ(firstLine(proxy.requests().at(1)), "GET http://other.example:8080/ HTTP/1.0");
    EXPECT_NE(proxy.requests().at(1).find("Host: other.example:8080\r\n"), std::string::npos);
}

// "../next/page.html?x=1" resolves against the directory /a/b/: ".." climbs to /a/, giving
// /a/next/page.html?x=1. The 302's five-byte body must be read off the connection so that the 301
// can be read after it.
TEST(HttpClient, RedirectsRelativeAndAbsoluteAreFollowed) {
    LoopbackHttpServer server;
    LoopbackHttpServer other;
    server.reply(
        "HTTP/1.1 302 Found\r\nLocation: ../next/page.html?x=1\r\nContent-Length: 5\r\n\r\n"
        "moved");
    server.reply("HTTP/1.1 301 Moved\r\nLocation: " + other.url("/final") +
                 "\r\nContent-Length: 0\r\n\r\n");
    other.reply(ok("arrived"));
    HttpClient client(testSettings());
    EXPECT_EQ(client.Get(server.url("/a/b/start.html")), "arrived");
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(firstLine(server.requests()[1]), "GET /a/next/page.html?x=1 HTTP/1.1");
    EXPECT_EQ(firstLine(other.requests().at(0)), "GET /final HTTP/1.1");
    // The redirect's body was dropped, the connection kept for the next redirect.
    EXPECT_EQ(server.connectionOfRequests(), (std::vector<int>{1, 1}));
}

// Three 302s use up redirectMaximum 3: Get then returns the empty text instead of throwing, and
// the fourth answer is never asked for.
TEST(HttpClient, RedirectLimitEndsWithTheEmptyText) {
    LoopbackHttpServer server;
    for (int i = 0; i < 3; ++i)
        server.reply("HTTP/1.1 302 Found\r\nLocation: /r" + std::to_string(i) +
                     "\r\nContent-Length: 0\r\n\r\n");
    server.reply(ok("never fetched"));
    HttpSettings settings = testSettings();
    settings.redirectMaximum = 3;
    HttpClient client(settings);
    EXPECT_EQ(client.Get(server.url("/")), "");
    EXPECT_EQ(server.requests().size(), 3u);
}

// With redirects off, the status line becomes the message of an EHttpProtocolError, and its code
// is available as statusCode.
TEST(HttpClient, RedirectsOffRaiseTheStatusLine) {
    LoopbackHttpServer server;
    server.reply("HTTP/1.1 302 Found here\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n");
    server.reply(ok("later"));
    HttpSettings settings = testSettings();
    settings.handleRedirects = false;
    HttpClient client(settings);
    try {
        client.Get(server.url("/"));
        FAIL();
    } catch (const EHttpProtocolError& e) {
        EXPECT_EQ(e.message(), "HTTP/1.1 302 Found here");
        EXPECT_EQ(e.statusCode(), 302);
    }
    // Any answer with a Location header counts as a redirect.
    server.reply("HTTP/1.1 200 OK\r\nLocation: /y\r\nContent-Length: 0\r\n\r\n");
    // Served the second queued answer. The 200 with a Location queued above comes only on the next
    // fetch, where it throws like the 302 did.
    EXPECT_EQ(client.Get(server.url("/")), "later");
    EXPECT_EQ(messageOf([&] { client.Get(server.url("/")); }), "HTTP/1.1 200 OK");
}

TEST(HttpClient, BodiesByLengthChunksAndClose) {
    // close makes the server close the connection after the answer, which is the only end a body
    // without length or chunks has.
    struct Case {
        const char* name;
        std::string answer;
        bool close;
        std::string body;
    } cases[] = {
        {"100 continue skipped",
         "HTTP/1.1 100 Continue\r\nX: 1\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody",
         false, "body"},
        {"chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n"
         "4 ext\r\nWiki\r\n0005\r\npedia\r\n0\r\n\r\n",
         false, "Wikipedia"},
        {"close delimited", "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\nup to the close",
         true, "up to the close"},
        {"short body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this", true,
         "only this"},
        {"zero length", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, ""},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", false, ""},
        {"filter", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nX: \xE9\r\n\r\n\xC3\x80\xE9z", false,
         "C\0iz"s},
    };
    // Each case gets its own server and client. A close-delimited or short answer therefore cannot
    // leave state for the next case. The cases show that a body shorter than its Content-Length is
    // returned as it came when the server closes, that chunk extensions and leading zeros are
    // accepted, and that "Chunked" matches in any case.
    for (const Case& c : cases) {
        LoopbackHttpServer server;
        server.reply(c.answer, c.close);
        HttpClient client(testSettings());
        EXPECT_EQ(client.Get(server.url("/")), c.body) << c.name;
    }
}

// Request two still uses connection 1, but its answer says "Close " (the trailing space and
// capital are still recognised), so request three opens connection 2. The server closes after
// three, so four opens connection 3.
TEST(HttpClient, KeepAliveReusesTheConnectionAndReconnectsWhenClosed) {
    LoopbackHttpServer server;
    server.reply(ok("one"));
    server.reply(ok("two", "Connection: Close \r\n"));
    server.reply(ok("three"), true);
    server.reply(ok("four"));
    HttpClient client(testSettings());
    for (const char* expected : {"one", "two", "three", "four"})
        EXPECT_EQ(client.Get(server.url("/")), expected);
    EXPECT_EQ(server.connectionOfRequests(), (std::vector<int>{1, 1, 2, 3}));
}

// Under HTTP/1.0 only an explicit keep-alive keeps the connection: the second answer has none, so
// the third request reconnects.
TEST(HttpClient, Http10KeepsTheConnectionOnlyWhenTheAnswerSaysKeepAlive) {
    LoopbackHttpServer server;
    server.reply(ok("one", "Connection: keep-alive\r\n"));
    server.reply(ok("two"));
    server.reply(ok("three"));
    HttpSettings settings = testSettings();
    settings.protocolVersion = ProtocolVersion::Http10;
    HttpClient client(settings);
    for (const char* expected : {"one", "two", "three"})
        EXPECT_EQ(client.Get(server.url("/")), expected);
    EXPECT_EQ(server.connectionOfRequests(), (std::vector<int>{1, 1, 2}));
}

// The dropped request is still recorded on connection 1, which gives three requests for two pages;
// the client resends it on connection 2 instead of failing.
TEST(HttpClient, ClosedWhileIdleIsResentOnANewConnection) {
    LoopbackHttpServer server;
    server.reply(ok("one"));
    // The server drops the idle connection on the next request without answering.
    server.reply(ScriptedReply{{}, 0, true, false});
    server.reply(ok("two"));
    HttpClient client(testSettings());
    EXPECT_EQ(client.Get(server.url("/")), "one");
    EXPECT_EQ(client.Get(server.url("/")), "two");
    EXPECT_EQ(server.connectionOfRequests(), (std::vector<int>{1, 1, 2}));
}

// The second request carries sid and the Set-Cookie2 value as the last header. The Secure cookie
// is not sent over plain http, and Max-Age=0 is not kept. Cookies are held per client, so nextRun
// starts with none.
TEST(HttpClient, CookiesLiveForTheRunAndStayWithTheirSite) {
    LoopbackHttpServer server;
    LoopbackHttpServer otherSite;
    server.reply(ok("first", "Set-Cookie: sid=42; Path=/\r\nSet-Cookie2: v=2\r\n"
                             "Set-Cookie: safe=1; Secure\r\n"
                             "Set-Cookie: gone=1; Max-Age=0\r\n"));
    server.reply(ok("second"));
    otherSite.reply(ok("elsewhere"));
    HttpClient client(testSettings());
    client.Get(server.url("/search?q=1"));
    client.Get(server.url("/search?q=2"));
    // Another host whose path names the first one gets none of its cookies.
    client.Get("http://localhost:" + std::to_string(otherSite.port()) + "/127.0.0.1/search");
    EXPECT_EQ(server.requests().at(0).find("Cookie:"), std::string::npos);
    EXPECT_NE(server.requests().at(1).find("\r\nCookie: sid=42; v=2\r\n\r\n"), std::string::npos)
        << server.requests().at(1);
    EXPECT_EQ(otherSite.requests().at(0).find("Cookie:"), std::string::npos);

    HttpClient nextRun(testSettings());
    server.reply(ok("next run"));
    nextRun.Get(server.url("/search"));
    EXPECT_EQ(server.requests().at(2).find("Cookie:"), std::string::npos);
}

// With allowCookies off the second request has no Cookie header of any kind.
TEST(HttpClient, CookiesOffNeitherStoredNorSent) {
    LoopbackHttpServer server;
    server.reply(ok("a", "Set-Cookie: sid=1\r\n"));
    server.reply(ok("b"));
    HttpSettings settings = testSettings();
    settings.allowCookies = false;
    HttpClient client(settings);
    client.Get(server.url("/"));
    client.Get(server.url("/"));
    EXPECT_EQ(server.requests().at(1).find("Cookie"), std::string::npos);
}

// A query-only URL keeps the directory of the previous path but drops its file name (page1.html).
// "../other/./p.html" then climbs out of /results/ and loses the "." segment. Host and port come
// from the previous request.
TEST(HttpClient, RelativeUrlsResolveAgainstThePreviousRequest) {
    LoopbackHttpServer server;
    for (int i = 0; i < 3; ++i)
        server.reply(ok("page"));
    HttpClient client(testSettings());
    client.Get(server.url("/results/page1.html?start=0"));
    client.Get("?start=10");
    client.Get("../other/./p.html");
    const auto requests = server.requests();
    EXPECT_EQ(firstLine(requests[1]), "GET /results/?start=10 HTTP/1.1");
    EXPECT_EQ(firstLine(requests[2]), "GET /other/p.html HTTP/1.1");
    EXPECT_NE(requests[2].find(hostHeader(server)), std::string::npos);
}

// The 404 body is read and dropped, so the following 200 reuses connection 1. An answer whose
// first line is no status line fails with that line as its message.
TEST(HttpClient, ErrorStatusRaisesTheStatusLineAndDropsTheBody) {
    LoopbackHttpServer server;
    server.reply("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot here!");
    server.reply(ok("fine"));
    HttpClient client(testSettings());
    EXPECT_EQ(messageOf([&] { client.Get(server.url("/missing")); }), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(client.Get(server.url("/")), "fine");
    EXPECT_EQ(server.connectionOfRequests(), (std::vector<int>{1, 1}));
    server.reply("garbage\r\n\r\n", true);
    EXPECT_EQ(messageOf([&] { client.Get(server.url("/")); }), "garbage");
}

// The temporary listener is destroyed at the end of the statement, which frees its port, so the
// test expects the connection to be refused.
TEST(HttpClient, FailureMessages) {
    const int deadPort = net::TcpListener("127.0.0.1").localAddress().port;
    EXPECT_EQ(messageOf([&] {
                  HttpClient(testSettings()).Get("http://127.0.0.1:" + std::to_string(deadPort));
              }),
              "Socket Error # 10061\r\nConnection refused.");
    EXPECT_EQ(messageOf([] { HttpClient(testSettings()).Get("http://bad host.invalid/"); }),
              "Socket Error # 11001\r\nHost not found.");
    // An https URL fails before any connection is made, with this fixed message.
    EXPECT_EQ(messageOf([] { HttpClient(testSettings()).Get("https://127.0.0.1/"); }),
              "IOHandler value is not valid");

    // Contrast with the bodies above: a short Content-Length body left open stalls into "Read
    // Timeout", and a chunk cut short by a close fails, whereas a short body by length is
    // returned. A 16400-byte header line is past the client's line limit.
    struct Case {
        const char* name;
        ScriptedReply reply;
        std::string message;
    } cases[] = {
        {"stalls", {{"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\npart"}}, "Read Timeout"},
        {"closes first", {{}, 0, true}, "Connection Closed Gracefully."},
        {"closes in a chunk",
         {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nA\r\nabc"}, 0, true},
         "Connection Closed Gracefully."},
        {"resets", {{}, 0, false, true}, "Socket Error # 10054\r\nConnection reset by peer."},
        {"long line",
         {{"HTTP/1.1 200 OK\r\nX: " + std::string(16400, 'x') + "\r\n\r\n"}, 0, true},
         "Max line length exceeded."},
    };
    for (const Case& c : cases) {
        LoopbackHttpServer server;
        server.reply(c.reply);
        HttpClient client(testSettings());
        EXPECT_EQ(messageOf([&] { client.Get(server.url("/")); }), c.message) << c.name;
    }
}

// The hook counts calls while it is in scope; a slowed answer must run it at least four times
// while the client waits.
TEST(HttpClient, EveryWaitRunsTheIdleHook) {
    LoopbackHttpServer server;
    ScriptedReply slow{{ok("slow page")}, 80};
    server.reply(slow);
    int idleCalls = 0;
    net::ScopedIdleHook hook([&] { ++idleCalls; });
    HttpClient client(testSettings());
    EXPECT_EQ(client.Get(server.url("/")), "slow page");
    EXPECT_GE(idleCalls, 4);
}

// An error answer whose body stalls is given about two seconds before its status line is raised,
// even though readTimeout is 200 ms. The 200 answer after it stalls into "Read Timeout" well
// within 1500 ms.
TEST(HttpClient, ErrorBodyWaitsTwoSecondsThenReadTimeoutAppliesAgain) {
    LoopbackHttpServer server;
    server.reply("HTTP/1.1 500 Oops\r\nContent-Length: 10\r\n\r\nstal");
    server.reply("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nstal");
    HttpSettings settings = testSettings();
    // Short, yet long enough that the two seconds fit within the bound on the whole answer.
    settings.readTimeout = 200;
    HttpClient client(settings);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(messageOf([&] { client.Get(server.url("/")); }), "HTTP/1.1 500 Oops");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900));
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(messageOf([&] { client.Get(server.url("/")); }), "Read Timeout");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
}

// ---- hostile servers ---------------------------------------------------------------------------

namespace {

const std::string kChunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
// The bound is inclusive: BodiesUpToTheBoundAreKept shows that a body of exactly 32 MiB is kept.
const std::string kBodyTooLarge = "Answer body larger than 32 MiB.";

// After a failed fetch the client must not read the next page from what is left of the last
// answer: the next fetch of the same client goes over a new connection and gets its own page.
void expectNextFetchOnANewConnection(LoopbackHttpServer& server, HttpClient& client,
                                     const std::string& name) {
    // The failed fetch used the first connection, so a different last connection proves that the
    // client dropped it instead of reading on.
    server.reply(ok("the next page"));
    EXPECT_EQ(client.Get(server.url("/next")), "the next page") << name;
    const std::vector<int> connections = server.connectionOfRequests();
    ASSERT_GE(connections.size(), 2u) << name;
    EXPECT_NE(connections.back(), connections.front()) << name;
}

} // namespace

// The fifth field of each reply is trickled without end after its pieces. With cookies, each line
// is 15 + 1000 + 10 = 1025 bytes, so 256 KiB is reached after about 256 lines, long before 1000.
// Each interim answer adds two lines. A chunk of 0x4000 bytes reaches 32 MiB after 2048 chunks.
// Both 7FFFFFFF and 33554433 (32 MiB + 1) are refused as soon as they are announced. An error
// answer still ends with its status line.
TEST(HttpClient, AnswersPastTheBoundsFailAndCloseTheConnection) {
    struct Case {
        const char* name;
        ScriptedReply reply;
        std::string message;
    } cases[] = {
        {"endless header lines",
         {{"HTTP/1.1 200 OK\r\n"}, 0, false, false, "X-Pad: y\r\n"},
         "Answer header of more than 1000 lines."},
        {"endless cookies",
         {{"HTTP/1.1 200 OK\r\n"},
          0,
          false,
          false,
          "Set-Cookie: id=" + std::string(1000, 'c') + "; Path=/\r\n"},
         "Answer header larger than 256 KiB."},
        {"endless interim answers",
         {{}, 0, false, false, "HTTP/1.1 100 Continue\r\n\r\n"},
         "Answer header of more than 1000 lines."},
        {"endless chunks",
         {{kChunkedHead}, 0, false, false, "4000\r\n" + std::string(0x4000, 'x') + "\r\n"},
         kBodyTooLarge},
        {"one huge chunk", {{kChunkedHead + "7FFFFFFF\r\nxyz"}}, kBodyTooLarge},
        {"endless body up to the close",
         {{"HTTP/1.1 200 OK\r\n\r\n"}, 0, false, false, std::string(65536, 'x')},
         kBodyTooLarge},
        {"announced body too large",
         {{"HTTP/1.1 200 OK\r\nContent-Length: 33554433\r\n\r\nxyz"}},
         kBodyTooLarge},
        {"endless body of a redirect",
         {{"HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\n\r\n"},
          0,
          false,
          false,
          std::string(65536, 'x')},
         kBodyTooLarge},
        {"endless body of an error",
         {{"HTTP/1.1 500 Oops\r\nTransfer-Encoding: chunked\r\n\r\n"},
          0,
          false,
          false,
          "4000\r\n" + std::string(0x4000, 'x') + "\r\n"},
         "HTTP/1.1 500 Oops"},
    };
    for (const Case& c : cases) {
        LoopbackHttpServer server;
        server.reply(c.reply);
        HttpClient client(testSettings());
        EXPECT_EQ(messageOf([&] { client.Get(server.url("/")); }), c.message) << c.name;
        EXPECT_EQ(server.requests().size(), 1u) << c.name; // a redirect is not followed
        expectNextFetchOnANewConnection(server, client, c.name);
    }
}

// A body of exactly 32 MiB is kept, both when its length is announced and when it is delimited by
// the close.
TEST(HttpClient, BodiesUpToTheBoundAreKept) {
    const std::string largest(32 * 1024 * 1024, 'p');
    LoopbackHttpServer server;
    server.reply(ok(largest));
    server.reply("HTTP/1.1 200 OK\r\n\r\n" + largest, true);
    HttpClient client(testSettings());
    EXPECT_EQ(client.Get(server.url("/")).size(), largest.size());
    EXPECT_EQ(client.Get(server.url("/")).size(), largest.size());
}

// Only plain decimal digits are accepted: no sign, hex, list or empty value, and the 23-digit
// value overflows. A long value is quoted cut to 40 characters plus "...". 10737418240 (10 GiB) is
// a valid number, yet it is past the body bound. The second piece comes 100 ms later; the client
// must not take it as the next page.
TEST(HttpClient, AContentLengthThatIsNoNumberFailsAndClosesTheConnection) {
    struct Case {
        std::string value;
        std::string message;
    } cases[] = {
        {"abc", "Invalid Content-Length \"abc\"."},
        {"-5", "Invalid Content-Length \"-5\"."},
        {"+5", "Invalid Content-Length \"+5\"."},
        {"0x10", "Invalid Content-Length \"0x10\"."},
        {"5, 5", "Invalid Content-Length \"5, 5\"."},
        {"", "Invalid Content-Length \"\"."},
        {"99999999999999999999999", "Invalid Content-Length \"99999999999999999999999\"."},
        {std::string(60, '7') + "x", "Invalid Content-Length \"" + std::string(40, '7') + "...\"."},
        {"10737418240", kBodyTooLarge},
    };
    for (const Case& c : cases) {
        LoopbackHttpServer server;
        // A second answer follows on the same connection a little later, as if it were the
        // answer to the next request.
        server.reply(ScriptedReply{
            {"HTTP/1.1 200 OK\r\nContent-Length: " + c.value + "\r\n\r\n", ok("smuggled page")},
            100});
        HttpClient client(testSettings());
        EXPECT_EQ(messageOf([&] { client.Get(server.url("/")); }), c.message) << c.value;
        expectNextFetchOnANewConnection(server, client, c.value);
    }
}

// A single client is reused across the cases, so each failed redirect must leave it able to make
// the next request. The scheme is quoted as it was written ("FTP"). A redirect to https fails like
// an https URL does. In each case only the one request counts, so nothing is followed.
TEST(HttpClient, RedirectsLeadOnlyToHttp) {
    LoopbackHttpServer server;
    HttpClient client(testSettings());
    const std::string hostAndPort = "127.0.0.1:" + std::to_string(server.port());
    struct Case {
        std::string location;
        std::string message;
    } cases[] = {
        {"gopher://" + hostAndPort + "/1", "Redirect to unsupported scheme \"gopher\"."},
        {"FTP://" + hostAndPort + "/pub", "Redirect to unsupported scheme \"FTP\"."},
        {"https://" + hostAndPort + "/secure", "IOHandler value is not valid"},
    };
    for (const Case& c : cases) {
        const std::size_t before = server.requests().size();
        server.reply("HTTP/1.1 301 Moved\r\nLocation: " + c.location +
                     "\r\nContent-Length: 0\r\n\r\n");
        EXPECT_EQ(messageOf([&] { client.Get(server.url("/")); }), c.message) << c.location;
        EXPECT_EQ(server.requests().size(), before + 1) << c.location;
    }
    // A page URL of another scheme is still fetched with HTTP: only a server's redirect is held
    // to it.
    server.reply(ok("page"));
    EXPECT_EQ(client.Get("ftp://" + hostAndPort + "/page"), "page");
}

TEST(HttpClient, CookiesForAPublicSuffixAreRefused) {
    LoopbackHttpServer proxy;
    proxy.reply(ok("evil", "Set-Cookie: track=1; Domain=co.uk; Path=/\r\n"
                           "Set-Cookie: own=1; Domain=evil.co.uk; Path=/\r\n"));
    proxy.reply(ok("bank"));
    proxy.reply(ok("evil again"));
    HttpSettings settings = testSettings();
    settings.proxy = {false, "", proxy.port(), "127.0.0.1", ""};
    HttpClient client(settings);
    client.Get("http://www.evil.co.uk/");
    client.Get("http://www.bank.co.uk/");
    client.Get("http://www.evil.co.uk/");
    EXPECT_EQ(proxy.requests().at(1).find("Cookie"), std::string::npos) << proxy.requests().at(1);
    EXPECT_NE(proxy.requests().at(2).find("\r\nCookie: own=1\r\n"), std::string::npos)
        << proxy.requests().at(2);
}

// A chunk size must be bare hex digits: no 0x prefix, no sign, not empty. "1" followed by 16 zeros
// is 2^64, one past what 64 bits hold.
TEST(HttpClient, AChunkSizeThatIsNoNumberFailsAndClosesTheConnection) {
    struct Case {
        std::string sizeLine;
        std::string message;
    } cases[] = {
        {"zz", "Invalid chunk size \"zz\"."},
        {"0x1A", "Invalid chunk size \"0x1A\"."},
        {"-1", "Invalid chunk size \"-1\"."},
        {"", "Invalid chunk size \"\"."},
        {"1" + std::string(16, '0'), "Invalid chunk size \"1" + std::string(16, '0') + "\"."},
    };
    for (const Case& c : cases) {
        LoopbackHttpServer server;
        // Bytes that follow a moment later on the same connection, as if they were the answer to
        // the next request.
        server.reply(
            ScriptedReply{{kChunkedHead + c.sizeLine + "\r\n\r\n", ok("<html>SMUGGLED")}, 100});
        HttpClient client(testSettings());
        EXPECT_EQ(messageOf([&] { client.Get(server.url("/")); }), c.message) << c.sizeLine;
        expectNextFetchOnANewConnection(server, client, c.sizeLine);
    }
}

// Each body is returned as read, yet the connection is replaced. A length beside chunks, and two
// lengths that disagree, both read 3 bytes. Chunk data "abcXY" has "XY" where \r\n must follow. A
// trailer line leaves the end of the answer unclear. The well-framed answer at the end, with its
// ";x=1" extension, keeps connection 1.
TEST(HttpClient, AnAnswerWhoseEndIsNotCertainClosesTheConnection) {
    struct Case {
        const char* name;
        std::string answer;
        // Sent a moment after the answer, on the same connection.
        std::string later;
        std::string body;
    } cases[] = {
        {"a length and chunks",
         "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\nabc",
         ok("<html>SMUGGLED"), "abc"},
        {"lengths that disagree",
         "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 30\r\n\r\nabc",
         ok("<html>SMUGGLED"), "abc"},
        {"chunk data longer than its size", kChunkedHead + "3\r\nabcXY\r\n0\r\n\r\n",
         ok("<html>SMUGGLED"), "abc"},
        {"trailer lines", kChunkedHead + "3\r\nabc\r\n0\r\nX-Trailer: 1\r\n",
         "\r\n" + ok("<html>SMUGGLED"), "abc"},
    };
    for (const Case& c : cases) {
        LoopbackHttpServer server;
        server.reply(ScriptedReply{{c.answer, c.later}, 100});
        HttpClient client(testSettings());
        EXPECT_EQ(client.Get(server.url("/")), c.body) << c.name;
        expectNextFetchOnANewConnection(server, client, c.name);
    }
    // Chunks framed as they should be leave the connection for the next request.
    LoopbackHttpServer server;
    server.reply(kChunkedHead + "3;x=1\r\nabc\r\n0\r\n\r\n");
    server.reply(ok("next"));
    HttpClient client(testSettings());
    EXPECT_EQ(client.Get(server.url("/")), "abc");
    EXPECT_EQ(client.Get(server.url("/")), "next");
    EXPECT_EQ(server.connectionOfRequests(), (std::vector<int>{1, 1}));
}

// The 15 first cookies of 16000 bytes would make the head too large, so none of them are sent
// (requests[1]). Then 40 pages each set 15 cookies. The 50 most recent are p39, p38 and p37 (45 in
// all) plus p36c10 to p36c14, so p36c9 is gone. The count of '=' counts cookies because no value
// holds one.
TEST(HttpClient, CookiesCannotMakeTheRequestHeadGrowWithEveryPage) {
    LoopbackHttpServer server;
    std::string tooLong;
    for (int i = 0; i < 15; ++i)
        tooLong +=
            "Set-Cookie: big" + std::to_string(i) + "=" + std::string(16000, 'x') + "; Path=/\r\n";
    server.reply(ok("cookies too long to keep", tooLong));
    constexpr int kPages = 40;
    for (int page = 0; page < kPages; ++page) {
        std::string cookies;
        for (int i = 0; i < 15; ++i)
            cookies += "Set-Cookie: p" + std::to_string(page) + "c" + std::to_string(i) + "=" +
                       std::string(4000, 'v') + "; Path=/\r\n";
        server.reply(ok("page", cookies));
    }
    server.reply(ok("last"));
    HttpClient client(testSettings());
    for (int fetch = 0; fetch < kPages + 2; ++fetch)
        client.Get(server.url("/"));

    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), static_cast<std::size_t>(kPages + 2));
    EXPECT_EQ(requests[1].find("Cookie:"), std::string::npos);
    for (const std::string& request : requests)
        EXPECT_LE(request.size(), kMaxHeadBytes);
    // The site keeps its 50 most recent cookies.
    const std::string& last = requests.back();
    const std::size_t cookie = last.find("\r\nCookie: ");
    ASSERT_NE(cookie, std::string::npos);
    const std::string header = last.substr(cookie, last.find("\r\n", cookie + 2) - cookie);
    EXPECT_EQ(std::count(header.begin(), header.end(), '='), 50);
    EXPECT_NE(header.find("p39c14="), std::string::npos);
    EXPECT_EQ(header.find("p36c9="), std::string::npos);
}

// The second head differs from the first only in the path, so the path "/" plus fitting characters
// makes it first.size() + fitting = kMaxHeadBytes + 1 bytes. That fails before anything is sent,
// and the request count stays at 1. One character less gives exactly kMaxHeadBytes, which is sent.
TEST(HttpClient, ARequestHeadPastTheBoundFailsUnsent) {
    LoopbackHttpServer server;
    server.reply(ok("first"));
    server.reply(ok("at the bound"));
    HttpClient client(testSettings());
    EXPECT_EQ(client.Get(server.url("/")), "first");
    // A path of this length makes the request head exactly as long as the bound allows.
    const std::size_t fitting = kMaxHeadBytes - server.requests().at(0).size() + 1;
    EXPECT_EQ(messageOf([&] { client.Get(server.url("/" + std::string(fitting, 'p'))); }),
              "Request header larger than 256 KiB.");
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(client.Get(server.url("/" + std::string(fitting - 1, 'p'))), "at the bound");
    EXPECT_EQ(server.requests().at(1).size(), kMaxHeadBytes);
}
