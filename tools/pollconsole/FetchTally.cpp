/*
 * Wraps each client the poll run creates so that every Get reports to the tally. A returned body
 * counts as a fetch, and also as a failure when it is too short to be a page. A tidemark Exception
 * counts as a failed fetch and is rethrown unchanged. Counts are charged to the engine that
 * currentEngine names at the moment of the fetch.
 */
#include "tools/pollconsole/FetchTally.h"

#include "platform/Exceptions.h"

#include <algorithm>

namespace tidemark::console {

namespace {

// What the poll run takes for a page: ten characters after the leading line breaks.
bool tooShortForAPage(const std::string& body) {
    // For "\r\n\r\nabc" the first other character is at 4, leaving 7−4 = 3 characters, under 10,
    // so it is short; a body made only of line breaks gives npos.
    const std::size_t start = body.find_first_not_of("\r\n");
    return start == std::string::npos || body.size() - start < 10;
}

} // namespace

class FetchTally::CountingClient final : public PageClient {
public:
    CountingClient(std::unique_ptr<PageClient> client, FetchTally& tally)
        : client_(std::move(client)), tally_(tally) {}

    void setUserAgent(const std::string& userAgent) override { client_->setUserAgent(userAgent); }
    int readTimeout() const override { return client_->readTimeout(); }
    std::string Get(const std::string& url) override {
        try {
            std::string body = client_->Get(url);
            // A full page passes failed=false, so it counts as a fetch only and leaves the reason
            // unused.
            tally_.count(tooShortForAPage(body), "Minimal data returned");
            return body;
        } catch (const Exception& error) {
            tally_.count(true, error.message());
            // Rethrown so the run handles the same error; exceptions of other types pass through
            // uncounted.
            throw;
        }
    }
    PageClient& inner() { return *client_; }

private:
    std::unique_ptr<PageClient> client_;
    FetchTally& tally_;
};

FetchTally::FetchTally(PollNetwork& network, std::function<std::string()> currentEngine)
    : network_(network), currentEngine_(std::move(currentEngine)) {}

std::unique_ptr<PageClient> FetchTally::createClient() {
    return std::make_unique<CountingClient>(network_.createClient(), *this);
}

int FetchTally::ApplyNetworkSettings(PageClient& client) {
    // The cast relies on the client having come from createClient; the settings are applied to the
    // wrapped client, not to the wrapper.
    return network_.ApplyNetworkSettings(static_cast<CountingClient&>(client).inner());
}

void FetchTally::count(bool failed, const std::string& reason) {
    const std::string name = currentEngine_();
    auto engine = std::find_if(engines_.begin(), engines_.end(),
                               [&](const Engine& known) { return known.name == name; });
    // Unknown names are appended, which keeps engines in the order of their first fetch.
    if (engine == engines_.end())
        engine = engines_.insert(engines_.end(), Engine{name, 0, 0, {}});
    ++engine->fetches;
    if (failed) {
        ++engine->failures;
        // Only the most recent failure's reason is kept.
        engine->lastFailure = reason;
    }
}

bool FetchTally::everyFetchFailed() const {
    // False when nothing was fetched at all, so an empty tally is not reported as a run whose
    // every fetch failed.
    return !engines_.empty() && std::all_of(engines_.begin(), engines_.end(), [](const Engine& e) {
        return e.failures == e.fetches;
    });
}

} // namespace tidemark::console
