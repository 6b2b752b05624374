#pragma once

#include <string>

namespace tidemark::http {

// The only user agent the program ever sends.
inline constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

enum class ProtocolVersion { Http10, Http11 };

// The proxy every request goes through when `server` is not empty.
struct ProxySettings {
    bool basicAuthentication = false;
    std::string password;
    int port = 0;
    std::string server;
    std::string username;
};

// Everything a run's client is configured with (the network settings fill it at the run's start).
struct HttpSettings {
    int readTimeout = 0;          // ms any one wait for incoming data may last; 0: no limit
    bool handleRedirects = false; // follow redirects
    bool allowCookies = true;     // keep the run's cookies and send them back
    int port = 80;                // the port of a first request whose URL gives none
    ProtocolVersion protocolVersion = ProtocolVersion::Http11;
    int recvBufferSize = 32768; // most bytes taken by one receive; below 1: the default
    int redirectMaximum = 15;   // most requests of one GET while redirects are followed
    std::string accept;         // the Accept header; empty sends none
    int contentLength = -1;     // kept for the request; a GET never sends a body or its length
    int contentRangeEnd = 0;    // the Range header (both 0: none)
    int contentRangeStart = 0;
    std::string acceptEncoding; // the Accept-Encoding header; empty sends none
    bool asciiFilter = false;   // clear the high bit of every received byte
    int sendBufferSize = 32768; // block size of a request body; a GET has none
    std::string userAgent = kUserAgent;
    ProxySettings proxy;
};

} // namespace tidemark::http
