/*
 * Tests that CookieJar returns cookies only to hosts and paths they cover and rejects Domain
 * attributes that do not cover the setting host or that name a public suffix. It also tests that
 * Secure cookies are kept but never sent, that Expires and Max-Age expire cookies, that a cookie
 * with the same name replaces the old one, and the 4096-byte, 50-per-site and 3000-in-all limits
 * with least-recently-used eviction. parseCookieDate is tested on the usual browser date forms.
 * Every call passes the fixed kNow, or a time derived from it, so expiry never depends on the real
 * clock.
 */
#include "engine/http/CookieJar.h"

#include "engine/http/CookieDate.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace tidemark::http;
using namespace std::chrono_literals;

namespace {

const CookieJar::Clock::time_point kNow = CookieJar::Clock::from_time_t(1700000000); // Nov 2023

} // namespace

TEST(CookieJar, GoesBackOnlyToItsOwnSiteAndPaths) {
    CookieJar jar;
    jar.store("sid=1", "www.example.com", "/search/results", kNow);
    jar.store("wide=2; Domain=.Example.com; Path=/", "www.example.com", "/", kNow);
    jar.store("deep=3; Path=/search/deep", "www.example.com", "/", kNow);
    // sid's default path is /search, the directory of /search/results, so "/searching" misses it:
    // paths match only at a '/' boundary. Hosts match case-insensitively, and longer paths come
    // first in the header.
    struct Case {
        const char* host;
        const char* path;
        const char* header;
    } cases[] = {
        {"www.example.com", "/search/page", "sid=1; wide=2"},
        {"WWW.EXAMPLE.COM", "/search/deep/x", "deep=3; sid=1; wide=2"},
        {"www.example.com", "/searching", "wide=2"},
        {"images.example.com", "/search/page", "wide=2"},
        {"example.com", "/", "wide=2"},
        // A host that merely mentions the site, in its name or its path, gets nothing.
        {"example.com.evil.net", "/search/page", ""},
        {"evil.net", "/www.example.com/search/page", ""},
        {"notexample.com", "/", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jar.headerFor(c.host, c.path, kNow), c.header) << c.host << c.path;
}

TEST(CookieJar, RejectsDomainsThatDoNotCoverTheSettingHost) {
    CookieJar jar;
    // Each store is rejected: Domain=other.com and Domain=com do not cover the setting host, a
    // parent host cannot set a cookie for its subdomain, and a cookie needs an '=' and a non-empty
    // name.
    jar.store("a=1; Domain=other.com", "www.example.com", "/", kNow);
    jar.store("b=1; Domain=com", "www.example.com", "/", kNow);
    jar.store("c=1; Domain=www.example.com", "example.com", "/", kNow);
    jar.store("novalue", "www.example.com", "/", kNow);
    jar.store("=x", "www.example.com", "/", kNow);
    EXPECT_TRUE(jar.cookies().empty());
}

TEST(CookieJar, PublicSuffixDomainsReachNoOtherSite) {
    CookieJar jar;
    // co.uk and github.io count as public suffixes, so a Domain naming them is dropped, even with
    // a leading dot and capitals, while a registrable domain like example.co.uk reaches its
    // subdomains.
    jar.store("icann=1; Domain=co.uk", "www.evil.co.uk", "/", kNow);
    jar.store("private=1; Domain=github.io", "evil.github.io", "/", kNow);
    jar.store("dotted=1; Domain=.CO.UK", "www.evil.co.uk", "/", kNow);
    jar.store("own=1; Domain=example.co.uk", "www.example.co.uk", "/", kNow);
    // The suffix itself may set a cookie for itself alone.
    jar.store("self=1; Domain=co.uk", "co.uk", "/", kNow);
    struct Case {
        const char* host;
        const char* header;
    } cases[] = {
        {"www.bank.co.uk", ""},          {"bank.github.io", ""},         {"www.evil.co.uk", ""},
        {"shop.example.co.uk", "own=1"}, {"www.example.co.uk", "own=1"}, {"co.uk", "self=1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jar.headerFor(c.host, "/", kNow), c.header) << c.host;
}

TEST(CookieJar, SecureNeverSentExpiredDroppedSameNameReplaced) {
    CookieJar jar;
    // headerFor takes no scheme, so the Secure cookie is never sent. old and zero are already
    // expired, soon lasts 60 seconds, and later ignores the bad Max-Age and uses its Expires date.
    // v=2 replaces v=1, which has the same name, host and path.
    jar.store("s=1; Secure", "h.com", "/", kNow);
    jar.store("old=1; Expires=Sun, 06 Nov 1994 08:49:37 GMT", "h.com", "/", kNow);
    jar.store("zero=1; Max-Age=0", "h.com", "/", kNow);
    jar.store("soon=1; Max-Age=60", "h.com", "/", kNow);
    jar.store("later=1; Expires=Wed, 09 Jun 2100 10:18:14 GMT; Max-Age=bad", "h.com", "/", kNow);
    jar.store("v=1", "h.com", "/", kNow);
    jar.store("v=2; Path=/", "h.com", "/x", kNow);
    EXPECT_EQ(jar.headerFor("h.com", "/", kNow), "soon=1; later=1; v=2");
    EXPECT_EQ(jar.headerFor("h.com", "/", kNow + 61s), "later=1; v=2");
    // The three kept are s, later and v: soon was dropped once it expired at kNow + 61s.
    EXPECT_EQ(jar.cookies().size(), 3u); // the secure one is kept, not sent
}

TEST(CookieDate, BrowserDateForms) {
    const auto at = [](const char* text) {
        const auto parsed = parseCookieDate(text);
        return parsed ? CookieJar::Clock::to_time_t(*parsed) : -1;
    };
    // Written in the RFC 1123, RFC 850 and asctime forms, all three name the same second.
    EXPECT_EQ(at("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
    EXPECT_EQ(at("Sunday, 06-Nov-94 08:49:37 GMT"), 784111777);
    EXPECT_EQ(at("Sun Nov  6 08:49:37 1994"), 784111777);
    // The two-digit year 69 is read as 2069, while 94 is read as 1994. A day of 32, a missing time
    // or plain words give no date.
    EXPECT_EQ(at("06 nov 69 00:00:00"), 3150921600);
    EXPECT_EQ(at("Sun, 32 Nov 1994 08:49:37 GMT"), -1);
    EXPECT_EQ(at("Sun, 06 Nov 1994"), -1);
    EXPECT_EQ(at("tomorrow"), -1);
}

TEST(CookieJar, ACookieOfMoreThan4096BytesIsIgnored) {
    CookieJar jar;
    const std::string attributes = "; Path=/; Max-Age=600";
    // The limit counts the whole line. The attributes take 21 bytes and "a=" 2, so fits is exactly
    // 4096 bytes and tooLong 4097.
    const std::string fits = "a=" + std::string(4096 - 2 - attributes.size(), 'v') + attributes;
    const std::string tooLong = "b=" + std::string(4097 - 2 - attributes.size(), 'v') + attributes;
    jar.store(fits, "h.com", "/", kNow);
    jar.store(tooLong, "h.com", "/", kNow);
    // Attributes count as well: a short value with a long attribute is too long.
    jar.store("c=1; Path=/" + std::string(4096, 'p'), "h.com", "/", kNow);
    ASSERT_EQ(jar.cookies().size(), 1u);
    EXPECT_EQ(jar.cookies().front().name, "a");
    // One that grows past the limit leaves the stored one as it was.
    jar.store("a=" + std::string(5000, 'w'), "h.com", "/", kNow);
    // The stored value is still 4096 - 2 - 21 = 4073 bytes long.
    EXPECT_EQ(jar.cookies().front().value.size(), fits.size() - 2 - attributes.size());
}

TEST(CookieJar, PastFiftyCookiesASiteLosesItsLeastRecentlyUsedExpiredOnesFirst) {
    CookieJar jar;
    jar.store("soon=1; Max-Age=5", "example.co.uk", "/", kNow);
    // Hosts under one registrable domain share the site's 50; another site keeps its own.
    for (int i = 0; i < 24; ++i) {
        jar.store("w" + std::to_string(i) + "=1", "www.example.co.uk", "/", kNow);
        jar.store("s" + std::to_string(i) + "=1; Domain=example.co.uk", "shop.example.co.uk", "/",
                  kNow);
    }
    jar.store("w24=1", "www.example.co.uk", "/", kNow);
    jar.store("other=1", "other.co.uk", "/", kNow);
    EXPECT_EQ(jar.cookies().size(), 51u);
    // Sending the domain cookies makes them more recently used than the host's own.
    EXPECT_EQ(jar.headerFor("shop.example.co.uk", "/", kNow).substr(0, 11), "s0=1; s1=1;");

    const auto later = kNow + 10s;
    // At kNow + 10s soon has expired. Each new cookie pushes the site past 50: the expired one
    // goes first, then w0 and w1, since every s cookie was just used by the header.
    jar.store("new1=1", "www.example.co.uk", "/", later); // the expired one goes
    jar.store("new2=1", "www.example.co.uk", "/", later); // then the least recently used, w0
    jar.store("new3=1", "www.example.co.uk", "/", later); // and w1
    std::vector<std::string> names;
    for (const CookieJar::Cookie& cookie : jar.cookies())
        names.push_back(cookie.name);
    EXPECT_EQ(names.size(), 51u);
    for (const char* gone : {"soon", "w0", "w1"})
        EXPECT_EQ(std::count(names.begin(), names.end(), gone), 0) << gone;
    for (const char* kept : {"s0", "s1", "w2", "w24", "other", "new1", "new2", "new3"})
        EXPECT_EQ(std::count(names.begin(), names.end(), kept), 1) << kept;
}

TEST(CookieJar, PastThreeThousandCookiesTheLeastRecentlyUsedGo) {
    CookieJar jar;
    // 61 sites of 50 cookies each makes 3050, so the 50 least recently used, all of site0's, are
    // evicted to get back to 3000.
    for (int site = 0; site < 61; ++site)
        for (int i = 0; i < 50; ++i)
            jar.store("c" + std::to_string(i) + "=1", "site" + std::to_string(site) + ".com", "/",
                      kNow);
    EXPECT_EQ(jar.cookies().size(), 3000u);
    // The first site's first 50 went; the second site, used just now, keeps its own.
    EXPECT_EQ(jar.headerFor("site0.com", "/", kNow), "");
    EXPECT_NE(jar.headerFor("site1.com", "/", kNow), "");
    // The 3001st cookie evicts site2's c0: site1's cookies were used just before, so they are
    // newer.
    jar.store("late=1", "site99.com", "/", kNow);
    EXPECT_EQ(jar.cookies().size(), 3000u);
    EXPECT_NE(jar.headerFor("site1.com", "/", kNow), "");
    EXPECT_EQ(jar.headerFor("site2.com", "/", kNow).substr(0, 9), "c1=1; c2=");
}
