#pragma once

#include "engine/http/HttpSettings.h"
#include "engine/pages/KeywordRandom.h"
#include "engine/poll/PageClient.h"
#include "engine/poll/PollWindow.h"

#include <functional>
#include <string>

namespace tidemark {

// The body of the Go command: for each engine selected in the window's engine list, in list
// order, copy its script and fetch, cut and test its result pages until the search depth is
// reached, Stop is pressed, no further page URL can be built, or one page has failed more than
// RetryLimit times in a row. Rows go into the window's results; progress goes to its progress bar.
//
// One object serves one run. Failures of a single fetch are caught and shown as the caption; any
// other error ends the run, which still ends the window's busy state before passing the error on.
// After Stop, a fetch in progress may go on for the read timeout at most (or
// StopGraceWithoutReadTimeoutMs when there is none); past that it ends with no page and no failure
// counted, as if Stop had come before it. A closing window ends a fetch at once.
class PollRun final {
public:
    // The user agent every request of a run sends.
    static constexpr const char* UserAgent = http::kUserAgent;
    // How long a fetch in progress may still go on after Stop when the read timeout sets no limit
    // (short, as nothing else ends that wait); with a read timeout, that timeout.
    static constexpr int StopGraceWithoutReadTimeoutMs = 500;

    PollRun(PollWindow& window, PollNetwork& network);

    // Runs the poll to its end.
    void run();

    // The wait before each fetch (the script's Delay and Delay2).
    void WaitBeforeFetch();

    // Test seams: how the wait passes time (by default in slices with the idle hook, ending early
    // when the window closes), the clock
    // that seeds the random wait (whole seconds), and the generator of the random value keywords.
    void setPause(std::function<void(int millis)> pause) { pause_ = std::move(pause); }
    void setClock(std::function<long long()> seconds) { seconds_ = std::move(seconds); }

private:
    void engineLoop(PageClient& client);
    bool nextSelectedEngine(int& index);
    void pollEngine(int index, PageClient& client);
    void pageLoop(PageClient& client);
    enum class FetchOutcome { Page, Failed, Abandoned };
    FetchOutcome fetchPage(PageClient& client);
    FetchOutcome fetchPageWithinStop(PageClient& client);
    // Called while the client waits: once Stop is pressed or the window closes, sets when the
    // fetch must end.
    void limitFetchAfterStop(const PageClient& client);
    void fetchFailed(const std::string& caption);
    void showProgress();
    void endBusyState();

    void setPosition(int position);
    void setCaption(const std::string& caption);

    PollWindow& window_;
    PollNetwork& network_;
    PollMembers& members_;
    PollState& state_;
    KeywordRandom random_;
    std::function<void(int)> pause_;
    std::function<long long()> seconds_;
    int FailureCount_ = 0;
    int position_ = 0;
    std::string caption_;
};

// The progress bar's position after a page: the integer part of APageLength / depth * page * 100,
// held within 0..100.
int ProgressPosition(int aPageLength, int searchDepth, int pageCounter);

} // namespace tidemark
