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
// since no request goes over SSL.
class CookieJar final {
public:
    using Clock = std::chrono::system_clock;

    struct Cookie {
        std::string name;
        std::string value;
        std::string domain; // lower case, without a leading dot
        std::string path;
        bool hostOnly = true;
        bool secure = false;
        std::optional<Clock::time_point> expires; // none: lives for the run
        std::uint64_t created = 0;
    };

    // Stores the cookie of one Set-Cookie or Set-Cookie2 header value received from `host` for a
    // request of `path`. A cookie whose Domain does not cover `host` is ignored; one with the name,
    // domain and path of a stored cookie replaces it.
    void store(std::string_view headerValue, std::string_view host, std::string_view path,
               Clock::time_point now);

    // The Cookie header value for a request to `host` and `path` ("a=1; b=2"), longer paths
    // first; empty when no cookie applies. Expired cookies are dropped first.
    std::string headerFor(std::string_view host, std::string_view path, Clock::time_point now);

    const std::vector<Cookie>& cookies() const { return cookies_; }
    void clear() { cookies_.clear(); }

private:
    std::vector<Cookie> cookies_;
    std::uint64_t nextCreated_ = 0;
};

} // namespace tidemark::http
