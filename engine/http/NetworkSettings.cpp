/*
 * Loads the network settings from the registry into the client's HttpSettings and the retry limit.
 * readInteger and readFlag turn each text value into a number or a flag. ApplyNetworkSettings
 * assigns the fields one after another, and applyProxy then fills or clears the proxy settings as
 * a group. A read that raises leaves the fields assigned before it changed and the later ones as
 * they were.
 */
#include "engine/http/NetworkSettings.h"

#include "platform/Conversion.h"
#include "platform/registry/Registry.h"

namespace tidemark {

namespace {

int readInteger(const Registry& registry, const char* name) {
    return StrToInt(registry.ReadString(name));
}

bool readFlag(const Registry& registry, const char* name) {
    return IsTrueText(registry.ReadString(name));
}

void applyProxy(const Registry& registry, http::ProxySettings& proxy) {
    // The proxy host, port and credentials are read only when ProxyAuth is set. Otherwise all of
    // them are cleared, and an empty server means requests go direct.
    if (readFlag(registry, "ProxyAuth")) {
        proxy.basicAuthentication = true;
        proxy.password = registry.ReadString("ProxyPassword");
        proxy.port = readInteger(registry, "ProxyPort");
        proxy.server = registry.ReadString("ProxyHost");
        proxy.username = registry.ReadString("ProxyUsername");
    } else {
        proxy.basicAuthentication = false;
        proxy.password.clear();
        proxy.port = 0;
        proxy.server.clear();
        proxy.username.clear();
    }
}

} // namespace

void ApplyNetworkSettings(http::HttpClient& client, int& RetryLimit) {
    Registry registry;
    // Not tested on purpose: a missing key reads as empty values, which the first integer rejects.
    registry.OpenKey(kNetworkSettingsKey);
    http::HttpSettings& settings = client.settings();
    settings.readTimeout = readInteger(registry, "HTTPReadTimeout");
    settings.handleRedirects = readFlag(registry, "HTTPHandleRedirects");
    settings.allowCookies = readFlag(registry, "HTTPAllowCookies");
    settings.port = readInteger(registry, "HTTPPort");
    // 0 selects HTTP/1.0; any other number, such as 1 or 2, selects HTTP/1.1.
    settings.protocolVersion = readInteger(registry, "HTTPProtocolVersion") == 0
                                   ? http::ProtocolVersion::Http10
                                   : http::ProtocolVersion::Http11;
    settings.recvBufferSize = readInteger(registry, "HTTPRecvBufferSize");
    settings.redirectMaximum = readInteger(registry, "HTTPRedirectMaximum");
    settings.accept = registry.ReadString("HTTPAccept");
    settings.contentLength = readInteger(registry, "HTTPContentLength");
    settings.contentRangeEnd = readInteger(registry, "HTTPContentRangeEnd");
    settings.contentRangeStart = readInteger(registry, "HTTPContentRangeStart");
    // Accept-Encoding is always "*" and the ASCII filter is always on, whatever the registry
    // holds.
    settings.acceptEncoding.assign(1, '*');
    settings.asciiFilter = true;
    settings.sendBufferSize = readInteger(registry, "HTTPSendBufferSize");
    RetryLimit = readInteger(registry, "HTTPRetryTimes");
    applyProxy(registry, settings.proxy);
    registry.CloseKey();
}

} // namespace tidemark
