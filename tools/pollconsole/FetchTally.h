#pragma once

#include "engine/poll/PageClient.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tidemark::console {

// Counts the fetches of a poll run and their failures per engine, by standing between the run and
// its network, so the console can tell a run that found nothing from one that could fetch nothing.
// A fetch failed when the client raised an error or returned less than the poll run accepts as a
// page.
class FetchTally final : public PollNetwork {
public:
    struct Engine {
        std::string name;
        int fetches = 0;
        int failures = 0;
        std::string lastFailure;
    };

    // `currentEngine` names the engine the run is polling.
    FetchTally(PollNetwork& network, std::function<std::string()> currentEngine);

    std::unique_ptr<PageClient> createClient() override;
    int ApplyNetworkSettings(PageClient& client) override;

    // Engines in the order they were first fetched for.
    const std::vector<Engine>& engines() const { return engines_; }
    bool everyFetchFailed() const;

private:
    class CountingClient;
    void count(bool failed, const std::string& reason);

    PollNetwork& network_;
    std::function<std::string()> currentEngine_;
    std::vector<Engine> engines_;
};

} // namespace tidemark::console
