#pragma once

#include <memory>
#include <string>

namespace tidemark {

// The run's HTTP client as the poll run uses it.
class PageClient {
public:
    virtual ~PageClient() = default;

    virtual void setUserAgent(const std::string& userAgent) = 0;
    // The body of the answer to a GET of `url`; every failure raises a tidemark::Exception whose
    // message the run shows. Every network wait ends with net::EWaitAbandoned once the thread's
    // wait deadline has passed.
    virtual std::string Get(const std::string& url) = 0;
    // Milliseconds that one wait for incoming data may last; 0 or less: no limit.
    virtual int readTimeout() const = 0;
};

// Where a poll run gets its client: one per run, configured from the network settings.
class PollNetwork {
public:
    virtual ~PollNetwork() = default;

    virtual std::unique_ptr<PageClient> createClient() = 0;
    // Configures `client` from the network settings and returns the run's RetryLimit. Raises the
    // conversion or registry error of a bad value.
    virtual int ApplyNetworkSettings(PageClient& client) = 0;
};

} // namespace tidemark
