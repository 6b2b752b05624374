/*
 * Builds the bytes of one GET request from a parsed URL, the port, the settings and a cookie text.
 * buildGetRequest writes the request line, then adds header lines through addHeader, each only
 * when its setting calls for it, and ends with the empty line; rangeValue and unsigned32 format
 * the Range value.
 */
#include "engine/http/HttpRequest.h"

#include "engine/http/Base64.h"

#include <cstdint>

namespace tidemark::http {

namespace {

void addHeader(std::string& request, const char* name, const std::string& value) {
    request += name;
    request += ": ";
    request += value;
    request += "\r\n";
}

// Reads the int as unsigned 32 bits, so -1 is written as 4294967295.
std::string unsigned32(int value) {
    return std::to_string(static_cast<std::uint32_t>(value));
}

std::string rangeValue(const HttpSettings& settings) {
    // The end is left open when it is 0: start 100 with end 0 gives "bytes=100-", with end 199
    // gives "bytes=100-199".
    std::string value = "bytes=" + unsigned32(settings.contentRangeStart) + "-";
    if (settings.contentRangeEnd != 0)
        value += unsigned32(settings.contentRangeEnd);
    return value;
}

} // namespace

std::string buildGetRequest(const Url& url, int port, const HttpSettings& settings,
                            const std::string& cookies) {
    const bool viaProxy = !settings.proxy.server.empty();
    const bool http10 = settings.protocolVersion == ProtocolVersion::Http10;
    const std::string portText = std::to_string(port);
    std::string request = "GET ";
    if (viaProxy)
        request += url.scheme + "://" + url.host + ":" + portText;
    request += url.pathAndQuery();
    request += http10 ? " HTTP/1.0\r\n" : " HTTP/1.1\r\n";

    if (http10)
        addHeader(request, viaProxy ? "Proxy-Connection" : "Connection", "keep-alive");
    // Port 80 is left out of Host; any other port is added, taken from `port`, not from the URL.
    addHeader(request, "Host", port == 80 ? url.host : url.host + ":" + portText);
    if (!settings.accept.empty())
        addHeader(request, "Accept", settings.accept);
    if (!settings.acceptEncoding.empty())
        addHeader(request, "Accept-Encoding", settings.acceptEncoding);
    addHeader(request, "User-Agent", settings.userAgent);
    if (settings.contentRangeStart != 0 || settings.contentRangeEnd != 0)
        addHeader(request, "Range", rangeValue(settings));
    if (viaProxy && settings.proxy.basicAuthentication)
        addHeader(request, "Proxy-Authorization",
                  "Basic " + base64Encode(settings.proxy.username + ":" + settings.proxy.password));
    if (!cookies.empty())
        addHeader(request, "Cookie", cookies);
    request += "\r\n";
    return request;
}

} // namespace tidemark::http
