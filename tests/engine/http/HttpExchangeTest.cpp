/*
 * Tests the HTTP layer from request text to response bodies: building GET requests, reading the
 * status code, the keep-alive decision, header folding, and chunked or length-framed bodies. Then
 * it drives an HttpClient whose connections are in-memory streams. Parsing cases push a
 * MemoryStream through a BufferedReader into readResponseHead, then into readBody. readBody fills
 * the body and returns true when the connection may not carry another answer. MemoryClient hands
 * each new connection the next queued answer, so tests queue answers in the order connections are
 * opened.
 */
#include "engine/http/HttpClient.h"
#include "engine/http/HttpErrors.h"
#include "engine/http/HttpRequest.h"
#include "engine/http/HttpResponse.h"
#include "platform/Exceptions.h"
#include "platform/net/MemoryStream.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

using namespace tidemark;
using namespace tidemark::http;
using namespace std::string_literals;

namespace {

Url url(const std::string& text) {
    return parseAbsoluteUrl(text);
}

// Returns everything after the first CRLF, which is the header block plus the closing blank line,
// so a comparison can ignore the request line.
std::string headerLines(const std::string& request) {
    const std::size_t start = request.find("\r\n") + 2;
    return request.substr(start);
}

// A client whose every connection is an in-memory stream with the given answer.
struct MemoryClient {
    // Queue of raw answers, taken front first, one per opened connection; once it is empty, a
    // connection gets an empty stream.
    std::vector<std::string> answers;
    // The factory captures `this`, so a MemoryClient must not be copied or moved, or the lambda
    // would still read the old object's queue; `answers` is declared first so it exists before the
    // client that uses it.
    HttpClient client{HttpSettings{}, [this](const std::string&, int) {
                          auto stream = std::make_unique<net::MemoryStream>(
                              answers.empty() ? std::string() : answers.front());
                          // The guard keeps erase(begin()) off an empty vector, which would be
                          // undefined behaviour.
                          if (!answers.empty())
                              answers.erase(answers.begin());
                          // Converts to the base stream pointer so the lambda returns the type the
                          // client's factory expects.
                          return std::unique_ptr<net::Stream>(std::move(stream));
                      }};
};

} // namespace

// The cases show that a zero end gives an open range, "100-", and that start and end both zero
// give no Range line. Negative values come out as unsigned 32-bit numbers, so -1 prints as
// 4294967295.
TEST(HttpRequest, RangeAndProxyCredentialForms) {
    struct Case {
        int start, end;
        const char* range;
    } ranges[] = {
        {100, 0, "Range: bytes=100-\r\n"},
        {0, 500, "Range: bytes=0-500\r\n"},
        {-1, -1, "Range: bytes=4294967295-4294967295\r\n"},
        {0, 0, ""},
    };
    for (const Case& c : ranges) {
        HttpSettings settings;
        settings.contentRangeStart = c.start;
        settings.contentRangeEnd = c.end;
        settings.userAgent = "UA";
        EXPECT_EQ(buildGetRequest(url("http://h/"), 80, settings, ""),
                  "GET / HTTP/1.1\r\nHost: h\r\nUser-Agent: UA\r\n"s + c.range + "\r\n");
    }

    HttpSettings proxy;
    proxy.userAgent = "UA";
    proxy.proxy = {true, "", 3128, "proxy.local", ""};
    // Through a proxy, the request line carries the whole URL with the given port, and Host
    // carries the port too. The Proxy-Authorization line comes before the Cookie line, which holds
    // the cookie argument.
    EXPECT_EQ(buildGetRequest(url("ftp://h/x"), 21, proxy, "a=1"),
              "GET ftp://h:21/x HTTP/1.1\r\nHost: h:21\r\nUser-Agent: UA\r\n"
              "Proxy-Authorization: Basic Og==\r\nCookie: a=1\r\n\r\n");
    // With basic authentication off, no Proxy-Authorization line is sent. An empty cookie string
    // adds no Cookie line, and port 80 leaves Host without a port.
    proxy.proxy.basicAuthentication = false;
    EXPECT_EQ(headerLines(buildGetRequest(url("http://h/"), 80, proxy, "")),
              "Host: h\r\nUser-Agent: UA\r\n\r\n");
}

// The code must follow exactly one blank and be all digits that fit an int; a double blank, a
// letter, no blank, empty input or overflow each give -1.
TEST(HttpResponse, StatusCodeIsTheNumberAfterTheFirstBlank) {
    struct Case {
        const char* line;
        int code;
    } cases[] = {
        {"HTTP/1.1 200 OK", 200},       {"HTTP/1.0 404", 404}, {"HTTP/1.1  200 OK", -1},
        {"HTTP/1.1 2x0 OK", -1},        {"garbage", -1},       {"", -1},
        {"HTTP/1.1 99999999999 X", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseStatusCode(c.line), c.code) << c.line;
}

// The protocol version decides the case, not the status line, which always says HTTP/1.1 here.
// With HTTP/1.1, a "close" value ends reuse, with case and surrounding blanks ignored. With
// HTTP/1.0, either header must say exactly keep-alive, so a list such as "keep-alive, x" does not
// count.
TEST(HttpResponse, KeepAliveRules) {
    struct Case {
        std::string headers;
        ProtocolVersion version;
        bool keep;
    } cases[] = {
        {"", ProtocolVersion::Http11, true},
        {"Connection:  close \r\n", ProtocolVersion::Http11, false},
        {"Proxy-Connection: CLOSE\r\n", ProtocolVersion::Http11, false},
        {"", ProtocolVersion::Http10, false},
        {"Connection: Keep-Alive\r\n", ProtocolVersion::Http10, true},
        {"Proxy-Connection: keep-alive\r\n", ProtocolVersion::Http10, true},
        {"Connection: keep-alive, x\r\n", ProtocolVersion::Http10, false},
    };
    for (const Case& c : cases) {
        net::MemoryStream stream("HTTP/1.1 200 OK\r\n" + c.headers + "\r\n");
        net::BufferedReader reader(stream);
        EXPECT_EQ(allowsKeepAlive(readResponseHead(reader), c.version), c.keep) << c.headers;
    }
}

// Header names match in any case; a repeated header keeps every value in order, a line starting
// with blanks joins the previous value with one space, and a line without a colon is passed over
// without error.
TEST(HttpResponse, HeadersFoldAndRepeat) {
    net::MemoryStream stream("HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nX-Long: one\r\n  two\r\n"
                             "set-cookie: b=2\r\nno colon here\r\n\r\nrest");
    net::BufferedReader reader(stream);
    const ResponseHead head = readResponseHead(reader);
    EXPECT_EQ(head.values("SET-COOKIE"), (std::vector<std::string>{"a=1", "b=2"}));
    EXPECT_EQ(head.value("x-long"), "one two");
    EXPECT_FALSE(head.has("Location"));
}

// A size may carry an extension after a blank, tab or ';', may have leading zeros, and the last
// chunk may be "00". Bytes left after a chunk's data, or trailer headers, still yield "abc" but
// spend the connection. Sixteen F's fit 64 bits and reach the 32 MiB limit, while seventeen hex
// digits are an invalid size. A 50-digit size is quoted cut to 40 characters plus "...".
TEST(HttpResponse, ChunkSizesAndEnds) {
    // The body read, or the error raised, and whether the connection may carry the next answer.
    struct Case {
        std::string chunks;
        std::string outcome;
        // Expected return of readBody: true when the connection cannot carry the next answer.
        bool spent = false;
    } cases[] = {
        {"3\r\nabc\r\n0\r\n\r\n", "abc"},
        {"3;name=v\r\nabc\r\n0\r\n\r\n", "abc"},
        {"3 ext\r\nabc\r\n00\r\n\r\n", "abc"},
        {"3\t;name=v\r\nabc\r\n0\r\n\r\n", "abc"},
        {"0000000000000000000003\r\nabc\r\n0\r\n\r\n", "abc"},
        {"3\r\nabcXY\r\n0\r\n\r\n", "abc", true},
        {"3\r\nabc\r\n0\r\nX-Trailer: 1\r\n\r\n", "abc", true},
        {"zz\r\nabc\r\n", "Invalid chunk size \"zz\"."},
        {"$3\r\nabc\r\n0\r\n\r\n", "Invalid chunk size \"$3\"."},
        {"0x3\r\nabc\r\n0\r\n\r\n", "Invalid chunk size \"0x3\"."},
        {"-3\r\nabc\r\n0\r\n\r\n", "Invalid chunk size \"-3\"."},
        {"+3\r\nabc\r\n0\r\n\r\n", "Invalid chunk size \"+3\"."},
        {"\r\nabc\r\n0\r\n\r\n", "Invalid chunk size \"\"."},
        {";x\r\nabc\r\n0\r\n\r\n", "Invalid chunk size \";x\"."},
        {" 3\r\nabc\r\n0\r\n\r\n", "Invalid chunk size \" 3\"."},
        {"3\r\nabc\r\nzz\r\n", "Invalid chunk size \"zz\"."},
        {"10000000000000000\r\nabc\r\n", "Invalid chunk size \"10000000000000000\"."},
        {std::string(50, 'f') + "\r\n", "Invalid chunk size \"" + std::string(40, 'f') + "...\"."},
        {"FFFFFFFF\r\nabc\r\n0\r\n\r\n", "Answer body larger than 32 MiB."},
        {"FFFFFFFFFFFFFFFF\r\nabc\r\n", "Answer body larger than 32 MiB."},
    };
    for (const Case& c : cases) {
        net::MemoryStream stream("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                 c.chunks);
        net::BufferedReader reader(stream);
        const ResponseHead head = readResponseHead(reader);
        std::string body;
        // When readBody throws, outcome holds the expected message; otherwise it holds the
        // expected body, so an error case that does not throw fails on the body check.
        try {
            EXPECT_EQ(readBody(reader, head, body), c.spent) << c.chunks;
            EXPECT_EQ(body, c.outcome) << c.chunks;
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), c.outcome) << c.chunks;
        }
    }
}

// One Content-Length, or repeats of one value, keep the connection. Differing lengths, or a length
// together with any Transfer-Encoding, spend it. With both headers, chunked framing is still
// decoded: length 0 plus chunked reads "abc".
TEST(HttpResponse, LengthsInDoubtSpendTheConnection) {
    const std::string chunked = "3\r\nabc\r\n0\r\n\r\n";
    struct Case {
        std::string headers;
        std::string rest;
        bool spent;
    } cases[] = {
        {"Content-Length: 3\r\n", "abc", false},
        {"Content-Length: 3\r\nContent-Length: 3\r\n", "abc", false},
        {"Content-Length: 3\r\nContent-Length: 5\r\n", "abc", true},
        {"Content-Length: 3\r\nTransfer-Encoding: chunked\r\n", "abc", true},
        {"Content-Length: 3\r\nTransfer-Encoding: gzip\r\n", "abc", true},
        {"Content-Length: 0\r\nTransfer-Encoding: chunked\r\n", chunked, true},
        {"Transfer-Encoding: chunked\r\n", chunked, false},
    };
    for (const Case& c : cases) {
        net::MemoryStream stream("HTTP/1.1 200 OK\r\n" + c.headers + "\r\n" + c.rest);
        net::BufferedReader reader(stream);
        const ResponseHead head = readResponseHead(reader);
        std::string body;
        EXPECT_EQ(readBody(reader, head, body), c.spent) << c.headers;
        EXPECT_EQ(body, "abc") << c.headers;
    }
}

// The first answer's stream ends right after its zero-length body and raises "Undefined
// situation". The second Get reads the second queued answer, so it ran on a new connection. That
// answer has no length, so its body "x" is read to the end of the stream.
TEST(HttpClientOnMemoryStream, SuccessClosedRightAfterItsHeadIsUndefined) {
    MemoryClient memory;
    memory.answers = {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 200 OK\r\n\r\nx"};
    try {
        memory.client.Get("http://h/");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "Undefined situation");
    }
    EXPECT_EQ(memory.client.Get("http://h/"), "x");
}

// Each answer says Connection: close, so every Get opens a connection and records its port. The
// settings port is used only for the first request, even for ftp. Later addresses without a port
// get 80 whatever their scheme, a relative address keeps the previous port, and an explicit port
// wins.
TEST(HttpClientOnMemoryStream, PortOfTheFirstRequestAndOfOtherSchemes) {
    MemoryClient memory;
    std::vector<int> ports;
    HttpSettings settings;
    settings.port = 8123;
    HttpClient client(settings, [&](const std::string&, int port) {
        ports.push_back(port);
        return std::make_unique<net::MemoryStream>("HTTP/1.1 200 OK\r\nConnection: close\r\n"
                                                   "Content-Length: 1\r\n\r\nx");
    });
    client.Get("ftp://h/first");
    client.Get("HTTP://h/second");
    client.Get("gopher://h/third");
    client.Get("relative");
    client.Get("gopher://h:99/fourth");
    EXPECT_EQ(ports, (std::vector<int>{8123, 80, 80, 80, 99}));
}

// Before any request there is no earlier address to resolve against, so the relative address has
// no host and the connection fails with the platform's host-not-found message.
TEST(HttpClientOnMemoryStream, RelativeUrlBeforeAnyRequestHasNoHost) {
    MemoryClient memory;
    try {
        memory.client.Get("/page");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "Socket Error # 11001\r\nHost not found.");
    }
}

// settings() returns a reference, so turning redirects on before Get takes effect; a 303 with no
// Location header raises EHttpProtocolError whose message is the status line.
TEST(HttpClientOnMemoryStream, RedirectWithoutATargetFailsWithItsStatusLine) {
    MemoryClient memory;
    memory.client.settings().handleRedirects = true;
    memory.answers = {"HTTP/1.1 303 See Other\r\nContent-Length: 0\r\n\r\n"};
    try {
        memory.client.Get("http://h/a/page");
        FAIL();
    } catch (const EHttpProtocolError& e) {
        EXPECT_EQ(e.message(), "HTTP/1.1 303 See Other");
    }
}
