#pragma once

#include "engine/poll/PageClient.h"

namespace tidemark {

// The network of a real poll run: a fresh HTTP client per run, configured from the machine's
// network settings.
class HttpPollNetwork final : public PollNetwork {
public:
    std::unique_ptr<PageClient> createClient() override;
    int ApplyNetworkSettings(PageClient& client) override;
};

} // namespace tidemark
