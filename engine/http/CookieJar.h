#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tidemark::http {

// The cookies of one run. Cookies are matched to requests by the domain and path rules of
// RFC 6265: a cookie goes back only to the host that set it (or, with a Domain attribute, to that
// domain and its subdomains) and to paths under its own. Secure cookies are kept but never sent,
// since no request goes over SSL. The jar holds the limits of RFC 6265, 6.1 as browsers apply
// them, so that a server cannot make the Cookie header grow with every page: a cookie of more than
// kMaxCookieBytes is ignored, and past kMaxCookiesPerSite cookies for one site (its registrable
// domain) or kMaxCookies in all, expired cookies go first, then the least recently used.
class CookieJar final {
public:
    using Clock = std::chrono::system_clock;

    // The longest Set-Cookie value kept: name, value and attributes.
    static constexpr std::size_t kMaxCookieBytes = 4096;
    static constexpr std::size_t kMaxCookiesPerSite = 50;
    static constexpr std::size_t kMaxCookies = 3000;

    struct Cookie {
        std::string name;
        std::string value;
        std::string domain; // lower case, without a leading dot
        std::string path;
        bool hostOnly = true;
        bool secure = false;
        std::optional<Clock::time_point> expires; // none: lives for the run
        std::uint64_t created = 0;
        // The registrable domain the cookie counts against (the domain itself for an address or
        // a public suffix), and when it was last stored or sent.
        std::string site;
        std::uint64_t lastUsed = 0;
    };

    // Stores the cookie of one Set-Cookie or Set-Cookie2 header value received from `host` for a
    // request of `path`. A cookie whose Domain does not cover `host`, or longer than
    // kMaxCookieBytes, is ignored; one with the name, domain and path of a stored cookie replaces
    // it.
    void store(std::string_view headerValue, std::string_view host, std::string_view path,
               Clock::time_point now);

    // The Cookie header value for a request to `host` and `path` ("a=1; b=2"), longer paths
    // first; empty when no cookie applies. Expired cookies are dropped first; the cookies sent
    // count as used.
    std::string headerFor(std::string_view host, std::string_view path, Clock::time_point now);

    const std::vector<Cookie>& cookies() const { return cookies_; }
    void clear() { cookies_.clear(); }

private:
    void dropExpired(Clock::time_point now);
    // Brings the cookies of `site`, and all cookies, back within their limits.
    void keepWithinLimits(const std::string& site, Clock::time_point now);
    // Drops the least recently used cookie of `site`, or of all when it is null.
    void dropLeastRecentlyUsed(const std::string* site);

    std::vector<Cookie> cookies_;
    std::uint64_t nextCreated_ = 0;
    std::uint64_t useClock_ = 0;
};

} // namespace tidemark::http
