/*
 * Tests URL handling. parseAbsoluteUrl splits an address into scheme, host, optional port and a
 * request target. resolveRelativeUrl builds an address from a relative one and the previous
 * request's Url. isAbsoluteUrl decides between the two.
 */
#include "engine/http/Url.h"

#include "platform/Exceptions.h"

#include <gtest/gtest.h>

using namespace tidemark::http;

// The fragment and any user:password part are dropped, and an absent path becomes "/". Backslashes
// become slashes even inside the query, and brackets stay in an IPv6 host. Percent escapes are
// kept undecoded, and an empty port counts as none.
TEST(Url, TakenApart) {
    struct Case {
        const char* text;
        const char* scheme;
        const char* host;
        int port; // -1: none
        const char* target;
    } cases[] = {
        {"http://www.example.com/a/b.html?q=1#frag", "http", "www.example.com", -1,
         "/a/b.html?q=1"},
        {"http://user:pw@host:8080", "http", "host", 8080, "/"},
        {"HTTP://host?q=a b", "HTTP", "host", -1, "/?q=a b"},
        {"http:\\\\host\\dir\\doc?x=\\y", "http", "host", -1, "/dir/doc?x=/y"},
        {"http://[::1]:81/x", "http", "[::1]", 81, "/x"},
        {"ftp://h/%41%20", "ftp", "h", -1, "/%41%20"},
        {"http://h:/", "http", "h", -1, "/"},
    };
    for (const Case& c : cases) {
        const Url url = parseAbsoluteUrl(c.text);
        EXPECT_EQ(url.scheme, c.scheme) << c.text;
        EXPECT_EQ(url.host, c.host) << c.text;
        EXPECT_EQ(url.port.value_or(-1), c.port) << c.text;
        EXPECT_EQ(url.pathAndQuery(), c.target) << c.text;
    }
    EXPECT_THROW(parseAbsoluteUrl("http://h:port/"), tidemark::EConvertError);
}

// The base is https, yet every result has the scheme "http" with the base's host and port. "." and
// ".." are removed, and climbing above the root stops at "/". An empty relative address gives the
// base's directory without its query.
TEST(Url, RelativeResolvesAgainstThePreviousRequest) {
    Url base = parseAbsoluteUrl("https://engine.example:8080/search/web/page.html?start=10");
    struct Case {
        const char* relative;
        const char* target;
    } cases[] = {
        {"next.html?start=20", "/search/web/next.html?start=20"},
        {"?start=20", "/search/web/?start=20"},
        {"/root.html", "/root.html"},
        {"../up/./x.html", "/search/up/x.html"},
        {"../../../../top", "/top"},
        {"sub/dir/", "/search/web/sub/dir/"},
        {"..", "/search/"},
        {"", "/search/web/"},
        {"a\\b#frag", "/search/web/a/b"},
    };
    for (const Case& c : cases) {
        const Url url = resolveRelativeUrl(c.relative, base);
        EXPECT_EQ(url.scheme, "http") << c.relative;
        EXPECT_EQ(url.host, "engine.example") << c.relative;
        EXPECT_EQ(url.port, 8080) << c.relative;
        EXPECT_EQ(url.pathAndQuery(), c.target) << c.relative;
    }
    EXPECT_TRUE(isAbsoluteUrl("x://y"));
    EXPECT_FALSE(isAbsoluteUrl("/a?u=http:/x"));
    // The fragment is dropped before anything else, so "://" inside it makes no address absolute.
    EXPECT_FALSE(isAbsoluteUrl("#x://y"));
    EXPECT_EQ(resolveRelativeUrl("page#x://y", base).pathAndQuery(), "/search/web/page");
}
