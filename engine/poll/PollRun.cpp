#include "engine/poll/PollRun.h"

#include "engine/pages/HitTest.h"
#include "engine/pages/PageSteps.h"
#include "engine/pages/PageURL.h"
#include "engine/poll/FetchDelay.h"
#include "engine/text/Text.h"
#include "platform/Exceptions.h"
#include "platform/net/IdleHook.h"
#include "platform/net/WaitDeadline.h"

#include <chrono>
#include <cmath>
#include <new>

namespace tidemark {

namespace {

constexpr std::size_t minimalPageLength = 10;

long long wallClockSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void stripLeadingLineBreaks(std::string& page) {
    const auto first = page.find_first_not_of("\r\n");
    page.erase(0, first == std::string::npos ? page.size() : first);
}

void clearLists(PollState& state) {
    state.ChunkList.clear();
    state.AnchorList.clear();
    state.TemplateList.clear();
}

} // namespace

int ProgressPosition(int aPageLength, int searchDepth, int pageCounter) {
    const double value = static_cast<double>(aPageLength) / searchDepth * pageCounter * 100;
    if (std::isnan(value) || value <= 0)
        return 0;
    if (value >= 100)
        return 100;
    return static_cast<int>(value);
}

PollRun::PollRun(PollWindow& window, PollNetwork& network)
    : window_(window), network_(network), members_(window.pollMembers()), state_(members_.state),
      pause_([this](int millis) {
          PauseWithIdleHook(millis, [this] { return window_.isClosing(); });
      }),
      seconds_(wallClockSeconds) {}

void PollRun::run() {
    clearLists(state_);
    window_.setCursor(PollCursor::Hourglass);
    window_.SetBusy(true);
    members_.StopRequested = false;
    FailureCount_ = 0;
    setPosition(0);
    setCaption("Working ... " + text::decimalText(position_) + "%");
    window_.setStopEnabled(true);
    // Declared outside the guard, so the client outlives the end steps and goes last.
    std::unique_ptr<PageClient> client;
    try {
        client = network_.createClient();
        members_.RetryLimit = network_.ApplyNetworkSettings(*client);
        engineLoop(*client);
    } catch (...) {
        // The window must not stay busy behind the error it is about to show.
        endBusyState();
        throw;
    }
    window_.SetBusy(false);
    setCaption("Done... 100%");
    window_.setStopEnabled(false);
    window_.UpdateResultsMenus();
    clearLists(state_);
    window_.setCursor(PollCursor::Default);
}

void PollRun::endBusyState() {
    window_.SetBusy(false);
    window_.setStopEnabled(false);
    window_.UpdateResultsMenus();
    clearLists(state_);
    window_.setCursor(PollCursor::Default);
}

void PollRun::engineLoop(PageClient& client) {
    int index = 0;
    for (int done = 0; done < window_.selectedEngineCount(); ++done, ++index) {
        if (window_.isClosing() || !nextSelectedEngine(index))
            return;
        pollEngine(index, client);
    }
}

// Moves `index` to the next selected engine in list order; false when none is left.
bool PollRun::nextSelectedEngine(int& index) {
    while (index < window_.engineCount() && !window_.isEngineSelected(index))
        ++index;
    return index < window_.engineCount();
}

void PollRun::pollEngine(int index, PageClient& client) {
    window_.setEngineItemIndex(index);
    setPosition(0);
    members_.Engine_Record = window_.engineItem(index);
    setCaption("Working ... " + text::decimalText(position_) + "% " + members_.Engine_Record);
    PollScriptTable& table = window_.scriptTable();
    table.FindKey(members_.Engine_Record);
    table.CopyScriptRecord(state_);
    state_.RankCounter = 1;
    state_.PageCounter = 0;
    state_.ST_Record =
        text::replaceEvery(window_.searchTerm(), " ", state_.SE3_Record.WordConnector);
    pageLoop(client);
    setPosition(100);
}

void PollRun::pageLoop(PageClient& client) {
    while (window_.searchDepth() >= state_.RankCounter) {
        if (window_.isClosing())
            return;
        if (FailureCount_ > members_.RetryLimit) {
            FailureCount_ = 0;
            setCaption("Error: " + caption_);
            return;
        }
        if (members_.StopRequested)
            return;
        state_.CurrentPageURL = BuildPageURL(state_, random_);
        if (state_.CurrentPageURL.empty())
            return;
        WaitBeforeFetch();
        if (window_.isClosing()) // the wait lets the window handle its events
            return;
        ++state_.PageCounter;
        const FetchOutcome outcome = fetchPageWithinStop(client);
        if (outcome == FetchOutcome::Abandoned)
            return;
        if (outcome == FetchOutcome::Failed)
            continue;
        if (window_.isClosing())
            return;
        SplitPageIntoChunks(state_, window_);
        CheckChunks(state_, SearchInputs{window_.url(), window_.searchTerm(), window_.anyMatch()},
                    window_.results());
        showProgress();
    }
}

// Stop and a closing window are served by the window's idle hook while the client waits. A server
// that keeps sending a byte now and then never lets a read time out, so from the moment the user
// gives up the fetch gets a deadline of its own: the read timeout after Stop, none after a close.
PollRun::FetchOutcome PollRun::fetchPageWithinStop(PageClient& client) {
    const net::ScopedWaitDeadline deadline;
    const net::IdleHook windowHook = net::currentIdleHook();
    const net::ScopedIdleHook hook([&] {
        if (windowHook)
            windowHook();
        limitFetchAfterStop(client);
    });
    limitFetchAfterStop(client);
    try {
        return fetchPage(client);
    } catch (const net::EWaitAbandoned&) {
        // The user gave up on this page: no page, no failure, no caption.
        --state_.PageCounter;
        return FetchOutcome::Abandoned;
    }
}

void PollRun::limitFetchAfterStop(const PageClient& client) {
    const auto now = net::WaitClock::now();
    if (window_.isClosing()) {
        net::abandonWaitsAt(now);
    } else if (members_.StopRequested) {
        const int timeout = client.readTimeout();
        const int grace = timeout > 0 ? timeout : StopGraceWithoutReadTimeoutMs;
        // Only the first notice counts: an earlier deadline always stays.
        net::abandonWaitsAt(now + std::chrono::milliseconds(grace));
    }
}

PollRun::FetchOutcome PollRun::fetchPage(PageClient& client) {
    try {
        client.setUserAgent(UserAgent);
        state_.PageText = client.Get(state_.CurrentPageURL);
        stripLeadingLineBreaks(state_.PageText);
        if (state_.PageText.size() < minimalPageLength) {
            fetchFailed("Minimal data returned");
            return FetchOutcome::Failed;
        }
        state_.PageText = NormalizePage(std::move(state_.PageText));
        FailureCount_ = 0;
        return FetchOutcome::Page;
    } catch (const net::EWaitAbandoned&) {
        throw;
    } catch (const Exception& error) {
        fetchFailed(error.message());
        return FetchOutcome::Failed;
    } catch (const std::bad_alloc&) {
        // A page too large to hold fails that fetch only, as any other fetch error does.
        fetchFailed("Out of memory");
        return FetchOutcome::Failed;
    }
}

void PollRun::fetchFailed(const std::string& caption) {
    ++FailureCount_;
    --state_.PageCounter;
    setCaption(caption);
}

void PollRun::showProgress() {
    setPosition(
        ProgressPosition(state_.SE3_Record.APageLength, window_.searchDepth(), state_.PageCounter));
    setCaption(text::decimalText(position_) + "% " + members_.Engine_Record);
    window_.repaintProgressBar();
    window_.repaintWindow();
}

void PollRun::WaitBeforeFetch() {
    pause_(FetchDelayMillis(state_.SE3_Record.Delay, state_.SE3_Record.Delay2, seconds_()));
}

void PollRun::setPosition(int position) {
    position_ = position;
    window_.setProgressPosition(position);
}

void PollRun::setCaption(const std::string& caption) {
    caption_ = caption;
    window_.setProgressCaption(caption);
}

} // namespace tidemark
