/*
 * Keeps the cookies received in Set-Cookie headers and builds the Cookie header for later
 * requests. store splits one header value into its name=value pair and attributes, settles the
 * cookie's domain, path, expiry and site, then replaces the stored cookie with the same name,
 * domain and path or appends the new one, and trims to the limits. headerFor drops expired
 * cookies, picks those whose host and path match, and joins them longest path first. nextCreated_
 * fixes the order among equal paths; useClock_, advanced by both methods, fixes the eviction
 * order.
 */
#include "engine/http/CookieJar.h"

#include "engine/http/CookieDate.h"
#include "engine/http/PublicSuffix.h"
#include "engine/text/Text.h"
#include "platform/AsciiText.h"

#include <algorithm>

#include <arpa/inet.h>

namespace tidemark::http {

namespace {

using Clock = CookieJar::Clock;

// Set-Cookie2 quotes its attribute values.
std::string_view unquoted(std::string_view value) {
    // Only a matching pair is removed; a lone quote stays in the value.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

// Brackets are stripped so an IPv6 literal like "[::1]" is recognised; the 16-byte buffer holds
// either address form.
bool isIpAddress(const std::string& host) {
    unsigned char buffer[16];
    std::string bare = host;
    if (bare.size() >= 2 && bare.front() == '[' && bare.back() == ']')
        bare = bare.substr(1, bare.size() - 2);
    return inet_pton(AF_INET, bare.c_str(), buffer) == 1 ||
           inet_pton(AF_INET6, bare.c_str(), buffer) == 1;
}

// RFC 6265, 5.1.3.
bool domainMatches(const std::string& host, const std::string& domain) {
    if (host == domain)
        return true;
    return host.size() > domain.size() && host.ends_with(domain) &&
           host[host.size() - domain.size() - 1] == '.' && !isIpAddress(host);
}

// RFC 6265, 5.1.4.
std::string defaultPath(std::string_view requestPath) {
    if (requestPath.empty() || requestPath.front() != '/')
        return "/";
    const std::size_t slash = requestPath.rfind('/');
    // "/docs/page.html" gives "/docs"; "/page" has its only slash at 0 and gives "/".
    return slash == 0 ? "/" : std::string(requestPath.substr(0, slash));
}

bool pathMatches(std::string_view requestPath, const std::string& cookiePath) {
    if (requestPath == cookiePath)
        return true;
    if (!requestPath.starts_with(cookiePath))
        return false;
    // Equality was ruled out and requestPath starts with cookiePath, so it is longer and the index
    // is in range; cookiePath is never empty. "/docs" matches "/docs/a" but not "/docsx".
    return cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

std::optional<Clock::time_point> maxAgeExpiry(std::string_view value, Clock::time_point now) {
    if (value.empty())
        return std::nullopt;
    const bool negative = value.front() == '-';
    const std::string_view digits = negative ? value.substr(1) : value;
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // A negative or all-zero value gives the earliest time point, so the cookie, or the one it
    // replaces, counts as expired at the next dropExpired.
    if (negative || digits.find_first_not_of('0') == std::string_view::npos)
        return Clock::time_point::min();
    constexpr long long kTenYears = 10LL * 366 * 24 * 3600;
    // More than nine digits skips stoll, so no input can overflow; "86400" is one day, and
    // anything above 316224000 seconds is cut to that.
    const long long seconds =
        digits.size() > 9 ? kTenYears : std::min(std::stoll(std::string(digits)), kTenYears);
    return now + std::chrono::seconds(seconds);
}

struct Attributes {
    std::optional<Clock::time_point> maxAge;
    std::optional<Clock::time_point> expires;
    std::optional<std::string> domain;
    std::optional<std::string> path;
    bool secure = false;
};

// A later attribute of the same name overwrites an earlier one, but an unreadable Max-Age or
// Expires leaves the earlier valid value. Items without '=' get an empty value, which is all
// "secure" needs.
Attributes parseAttributes(std::string_view rest, Clock::time_point now) {
    Attributes attributes;
    while (!rest.empty()) {
        const std::size_t semicolon = rest.find(';');
        const std::string_view item = rest.substr(0, semicolon);
        rest =
            semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
        const std::size_t equals = item.find('=');
        const std::string name = text::lowerCased(ascii::trimmedBlanks(item.substr(0, equals)));
        const std::string_view value =
            equals == std::string_view::npos
                ? std::string_view()
                : unquoted(ascii::trimmedBlanks(item.substr(equals + 1)));
        if (name == "max-age") {
            if (auto expiry = maxAgeExpiry(value, now))
                attributes.maxAge = expiry;
        } else if (name == "expires") {
            if (auto expiry = parseCookieDate(value))
                attributes.expires = expiry;
        } else if (name == "domain" && !value.empty()) {
            std::string domain = text::lowerCased(value);
            if (domain.front() == '.')
                domain.erase(0, 1);
            attributes.domain = domain;
        } else if (name == "path") {
            // The path is kept as given; store falls back to the default path unless it starts
            // with '/'.
            attributes.path = std::string(value);
        } else if (name == "secure") {
            attributes.secure = true;
        }
    }
    return attributes;
}

// What a cookie for `domain` counts against: the name registered under a public suffix
// ("example.co.uk" for "www.example.co.uk"), as one party owns everything below it.
std::string siteOf(const std::string& domain) {
    // Addresses skip the suffix lookup; with no registrable domain the domain itself is the site.
    if (isIpAddress(domain))
        return domain;
    const std::optional<std::string> registered = registrableDomain(domain);
    return registered ? *registered : domain;
}

} // namespace

void CookieJar::store(std::string_view headerValue, std::string_view host, std::string_view path,
                      Clock::time_point now) {
    // The bound covers the whole header value, attributes included.
    if (headerValue.size() > kMaxCookieBytes)
        return;
    const std::size_t semicolon = headerValue.find(';');
    const std::string_view pair = headerValue.substr(0, semicolon);
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos)
        return;
    Cookie cookie;
    cookie.name = std::string(ascii::trimmedBlanks(pair.substr(0, equals)));
    cookie.value = std::string(ascii::trimmedBlanks(pair.substr(equals + 1)));
    // An empty value is allowed; an empty name is not.
    if (cookie.name.empty())
        return;
    const Attributes attributes =
        parseAttributes(semicolon == std::string_view::npos ? std::string_view()
                                                            : headerValue.substr(semicolon + 1),
                        now);
    const std::string requestHost = text::lowerCased(host);
    // A Domain that is a bare top-level name or a public suffix ("co.uk") would reach every site
    // registered under it: such a cookie stays with its own host when that host is the suffix
    // itself, and is ignored otherwise (RFC 6265, 5.3 step 5).
    const bool suffixOnly =
        attributes.domain &&
        (attributes.domain->find('.') == std::string::npos || isPublicSuffix(*attributes.domain));
    // Host "co.uk" with Domain=co.uk keeps a host-only cookie; host "example.co.uk" with
    // Domain=co.uk is dropped.
    if (attributes.domain && !(suffixOnly && *attributes.domain == requestHost)) {
        // A Domain must cover the host that sets it.
        if (suffixOnly || !domainMatches(requestHost, *attributes.domain))
            return;
        cookie.domain = *attributes.domain;
        cookie.hostOnly = false;
    } else {
        cookie.domain = requestHost;
    }
    const bool explicitPath =
        attributes.path && !attributes.path->empty() && attributes.path->front() == '/';
    cookie.path = explicitPath ? *attributes.path : defaultPath(path);
    cookie.secure = attributes.secure;
    // Max-Age wins over Expires whatever their order in the header.
    cookie.expires = attributes.maxAge ? attributes.maxAge : attributes.expires;
    cookie.created = nextCreated_++;
    cookie.site = siteOf(cookie.domain);
    // The pre-increment makes this the largest stamp so far, so eviction takes the cookie's
    // neighbours first.
    cookie.lastUsed = ++useClock_;
    // Copied because the cookie is moved away below.
    const std::string site = cookie.site;

    // hostOnly is not part of the identity, so a host-only and a domain cookie with the same
    // domain replace each other.
    const auto same = std::find_if(cookies_.begin(), cookies_.end(), [&](const Cookie& stored) {
        return stored.name == cookie.name && stored.domain == cookie.domain &&
               stored.path == cookie.path;
    });
    if (same != cookies_.end()) {
        // Keeping the old creation number keeps a replaced cookie's place among equal-length
        // paths.
        cookie.created = same->created;
        *same = std::move(cookie);
    } else {
        cookies_.push_back(std::move(cookie));
    }
    keepWithinLimits(site, now);
}

void CookieJar::dropExpired(Clock::time_point now) {
    // A cookie without an expiry is never removed here; one expiring exactly at now is.
    std::erase_if(cookies_,
                  [&](const Cookie& cookie) { return cookie.expires && *cookie.expires <= now; });
}

void CookieJar::keepWithinLimits(const std::string& site, Clock::time_point now) {
    const auto siteCount = [&] {
        return static_cast<std::size_t>(std::count_if(
            cookies_.begin(), cookies_.end(), [&](const Cookie& c) { return c.site == site; }));
    };
    // Within limits, expired cookies are left for headerFor to drop.
    if (siteCount() <= kMaxCookiesPerSite && cookies_.size() <= kMaxCookies)
        return;
    dropExpired(now);
    // Each pass removes one cookie of the site, since the count is above zero; the global limit is
    // applied after the per-site one.
    while (siteCount() > kMaxCookiesPerSite)
        dropLeastRecentlyUsed(&site);
    while (cookies_.size() > kMaxCookies)
        dropLeastRecentlyUsed(nullptr);
}

// With equal stamps the first in vector order goes, because the comparison is strict.
void CookieJar::dropLeastRecentlyUsed(const std::string* site) {
    auto oldest = cookies_.end();
    for (auto it = cookies_.begin(); it != cookies_.end(); ++it)
        if ((site == nullptr || it->site == *site) &&
            (oldest == cookies_.end() || it->lastUsed < oldest->lastUsed))
            oldest = it;
    if (oldest != cookies_.end())
        cookies_.erase(oldest);
}

std::string CookieJar::headerFor(std::string_view host, std::string_view path,
                                 Clock::time_point now) {
    dropExpired(now);
    const std::string requestHost = text::lowerCased(host);
    std::vector<Cookie*> applying;
    for (Cookie& cookie : cookies_) {
        // A host-only cookie needs the exact host; a domain cookie also reaches its subdomains.
        const bool hostFits = cookie.hostOnly ? requestHost == cookie.domain
                                              : domainMatches(requestHost, cookie.domain);
        if (hostFits && !cookie.secure && pathMatches(path, cookie.path))
            applying.push_back(&cookie);
    }
    // Pointers into cookies_ stay valid because the vector is not changed after dropExpired. A
    // "/a/b" cookie goes before a "/a" cookie; with equal lengths, the earlier created comes
    // first.
    std::stable_sort(applying.begin(), applying.end(), [](const Cookie* a, const Cookie* b) {
        if (a->path.size() != b->path.size())
            return a->path.size() > b->path.size();
        return a->created < b->created;
    });
    // Every cookie sent by one call gets the same stamp.
    const std::uint64_t used = ++useClock_;
    std::string header;
    for (Cookie* cookie : applying) {
        cookie->lastUsed = used;
        if (!header.empty())
            header += "; ";
        // Name and value are joined as stored, without quoting.
        header += cookie->name + "=" + cookie->value;
    }
    return header;
}

} // namespace tidemark::http
