/*
 * Adapts http::HttpClient to the PageClient interface for real poll runs. `createClient` makes a
 * fresh client per run.
 */
#include "engine/poll/HttpPollNetwork.h"

#include "engine/http/HttpClient.h"
#include "engine/http/NetworkSettings.h"

namespace tidemark {

namespace {

class HttpPageClient final : public PageClient {
public:
    void setUserAgent(const std::string& userAgent) override {
        client.settings().userAgent = userAgent;
    }
    std::string Get(const std::string& url) override { return client.Get(url); }
    int readTimeout() const override { return client.settings().readTimeout; }

    http::HttpClient client;
};

} // namespace

std::unique_ptr<PageClient> HttpPollNetwork::createClient() {
    return std::make_unique<HttpPageClient>();
}

int HttpPollNetwork::ApplyNetworkSettings(PageClient& client) {
    int retryLimit = 0;
    // The dynamic_cast to a reference throws std::bad_cast unless `client` was made by
    // `createClient`.
    tidemark::ApplyNetworkSettings(dynamic_cast<HttpPageClient&>(client).client, retryLimit);
    return retryLimit;
}

} // namespace tidemark
