/*
 * Drives PollRun through the fakes. Each test adds engines with addEngine, gives network.respond
 * pages or exceptions, runs once, and then checks the recorded window events, the requested URLs,
 * the captions and the result rows. runPoll replaces the real pause with a recorder of wait
 * lengths and fixes the clock, so random delays come out the same on every run. The free functions
 * ProgressPosition, FetchDelayMillis and PauseWithIdleHook are tested on their own near the end.
 */
#include "engine/poll/PollRun.h"

#include "engine/poll/FetchDelay.h"
#include "platform/Exceptions.h"
#include "platform/net/IdleHook.h"
#include "tests/engine/poll/PollFakes.h"

#include <chrono>
#include <climits>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tidemark::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Given a window with engines, a table with their scripts and a fake network.
class PollRunTest : public ::testing::Test {
protected:
    FakeScriptTable table;
    RecordingPollWindow window{table};
    FakeNetwork network;
    // Each pause length in milliseconds the run asks for, one entry per fetch attempt including
    // retries.
    std::vector<int> waits;

    void addEngine(const std::string& name, bool selected, FakeScriptTable::Script script = {}) {
        // An empty Name selects the default list script for `name`, so a script passed in must set
        // its Name to be kept.
        if (script.record.Name.empty())
            script = listScript(name);
        table.scripts[name] = std::move(script);
        window.engines.push_back({name, selected});
    }

    void runPoll() {
        PollRun run(window, network);
        run.setPause([this](int millis) { waits.push_back(millis); });
        // A fixed second makes FetchDelayMillis draw the same wait every time (same second, same
        // draw).
        run.setClock([] { return 1700000000LL; });
        run.run();
    }

    std::vector<std::string> rowRanksAndPages() const {
        // Builds "rank@page" from columns 1 and 2 of each row, for example "12@2".
        std::vector<std::string> found;
        for (const auto& row : window.rows())
            found.push_back(row[1] + "@" + row[2]);
        return found;
    }
};

// ---- set-up and end ----------------------------------------------------------------------------

TEST_F(PollRunTest, SetsUpAndEndsInOrder) {
    addEngine("Alpha", true);
    network.respond = [](const std::string&) { return listPage(10, 3); };
    runPoll();

    // The first five events are the busy set-up and the last five are its teardown; the page work
    // in between is not checked here.
    const std::vector<std::string> start(window.events.begin(), window.events.begin() + 5);
    EXPECT_THAT(start, ElementsAre("cursor hourglass", "SetBusy 1", "position 0",
                                   "caption Working ... 0%", "stop 1"));
    const std::vector<std::string> end(window.events.end() - 5, window.events.end());
    EXPECT_THAT(end, ElementsAre("SetBusy 0", "caption Done... 100%", "stop 0",
                                 "UpdateResultsMenus", "cursor default"));
    EXPECT_EQ(network.clientsCreated, 1);
    EXPECT_EQ(network.clientsDestroyed, 1);
    // The lists are emptied at the end, and Stop is cleared, so a later run does not see
    // leftovers.
    EXPECT_EQ(window.members.state.TemplateList.count(), 0);
    EXPECT_EQ(window.members.state.ChunkList.count(), 0);
    EXPECT_FALSE(window.members.StopRequested);
    // RetryLimit comes from what ApplyNetworkSettings returned, here network.retryLimit of 3.
    EXPECT_EQ(window.members.RetryLimit, 3);
}

TEST_F(PollRunTest, NoEngineSelectedSetsUpAndEndsAtOnce) {
    addEngine("Alpha", false);
    runPoll();
    EXPECT_THAT(window.captions(), ElementsAre("Working ... 0%", "Done... 100%"));
    // With no selected engine the table is never searched and nothing is fetched.
    EXPECT_THAT(table.lookups, IsEmpty());
    EXPECT_THAT(network.requestedUrls, IsEmpty());
}

TEST_F(PollRunTest, CaptionsFollowTheRunInOrder) {
    addEngine("Alpha", true);
    window.depth = 20;
    network.respond = [](const std::string&) { return listPage(10); };
    runPoll();
    // Depth 20 with pages of 10 means page 1 reaches 50% and page 2 reaches 100%. Positions are 0
    // at the start, 0 at the engine's start, then 50 and 100, and 100 again at Done.
    EXPECT_THAT(window.captions(), ElementsAre("Working ... 0%", "Working ... 0% Alpha",
                                               "50% Alpha", "100% Alpha", "Done... 100%"));
    EXPECT_THAT(window.positions(), ElementsAre("0", "0", "50", "100", "100"));
    EXPECT_THAT(window.eventsStartingWith("repaint "),
                ElementsAre("bar", "window", "bar", "window"));
}

// ---- the road of one request -------------------------------------------------------------------

TEST_F(PollRunTest, FetchesEncodedTermWithTheUserAgentAndWritesRows) {
    addEngine("Alpha", true);
    window.depth = 15;
    network.respond = [](const std::string& url) {
        return url.find("&p=0") != std::string::npos ? listPage(10, 4) : listPage(10, 2);
    };
    runPoll();

    // Page 1 uses the A form with p=0 and page 2 the B form with page=1; the term is joined with
    // "+".
    EXPECT_THAT(network.requestedUrls, ElementsAre("http://Alpha.test/s?q=blue+widgets&p=0",
                                                   "http://Alpha.test/s?q=blue+widgets&page=1"));
    EXPECT_THAT(network.userAgents, ElementsAre(PollRun::UserAgent, PollRun::UserAgent));
    // The hit at item 4 of page 1 is rank 4. The hit at item 2 of page 2 follows page 1's ten
    // results, so it is 10 + 2 = 12.
    EXPECT_THAT(rowRanksAndPages(), ElementsAre("4@1", "12@2"));
    const auto rows = window.rows();
    // Column 3 links to the found site, column 4 to the results page under a comment holding the
    // term, and column 5 to the engine's home under a comment holding its name.
    EXPECT_EQ(rows[1][3], "<a href=\"http://target.test\">target.test</a>");
    EXPECT_EQ(rows[1][4],
              "<!--blue widgets--><a href=\"http://Alpha.test/s?q=blue+widgets&page=1\">"
              "blue widgets</a>");
    EXPECT_EQ(rows[1][5], "<!--Alpha--><a href=\"http://Alpha.test/\">Alpha</a>");
    // Twenty results over two pages leave 21 as the rank counter.
    EXPECT_EQ(window.members.state.RankCounter, 21);
}

// ---- retries -----------------------------------------------------------------------------------

struct RetryCase {
    int retryLimit;
    int expectedFetches;
    const char* expectedLastCaption; // before "Done... 100%"
};

class PollRetryTest : public PollRunTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(PollRetryTest, APageThatKeepsFailingIsFetchedRetryLimitPlusOneTimes) {
    const RetryCase& c = GetParam();
    addEngine("Alpha", true);
    network.retryLimit = c.retryLimit;
    // Every attempt throws, so the page never succeeds and only the retry limit ends the engine.
    network.respond = [](const std::string&) -> std::string {
        throw Exception("HTTP/1.1 500 Internal Server Error");
    };
    runPoll();

    EXPECT_EQ(static_cast<int>(network.requestedUrls.size()), c.expectedFetches);
    // A wait comes before each fetch, retries included, so the two counts match.
    EXPECT_EQ(static_cast<int>(waits.size()), c.expectedFetches);
    const auto captions = window.captions();
    ASSERT_GE(captions.size(), 2u);
    EXPECT_EQ(captions[captions.size() - 2], c.expectedLastCaption);
    EXPECT_EQ(captions.back(), "Done... 100%");
    EXPECT_THAT(window.rows(), IsEmpty());
    // A page that never succeeded is not counted.
    EXPECT_EQ(window.members.state.PageCounter, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, PollRetryTest,
    ::testing::Values(RetryCase{0, 1, "Error: HTTP/1.1 500 Internal Server Error"},
                      RetryCase{3, 4, "Error: HTTP/1.1 500 Internal Server Error"},
                      RetryCase{-1, 0, "Error: Working ... 0% Alpha"}));

TEST_F(PollRunTest, RetriedPageKeepsItsNumberAndUrl) {
    addEngine("Alpha", true);
    network.retryLimit = 2;
    int call = 0;
    // Call 1 fails with a socket error and call 2 returns a short body; both are retried. Call 3
    // is good, and all three use the same p=0 URL.
    network.respond = [&call](const std::string&) -> std::string {
        ++call;
        if (call == 1)
            throw Exception("Socket Error # 10061\r\nConnection refused.");
        if (call == 2)
            return "\r\n\r\n12345678"; // eight characters after the line breaks: short
        return listPage(10, 6);
    };
    runPoll();

    EXPECT_THAT(network.requestedUrls, ElementsAre("http://Alpha.test/s?q=blue+widgets&p=0",
                                                   "http://Alpha.test/s?q=blue+widgets&p=0",
                                                   "http://Alpha.test/s?q=blue+widgets&p=0"));
    EXPECT_THAT(window.captions(),
                ElementsAre("Working ... 0%", "Working ... 0% Alpha",
                            "Socket Error # 10061\r\nConnection refused.", "Minimal data returned",
                            "100% Alpha", "Done... 100%"));
    EXPECT_THAT(rowRanksAndPages(), ElementsAre("6@1"));
}

TEST_F(PollRunTest, AnEngineEndedForFailuresLeavesTheNextEngineACountOfZero) {
    addEngine("Alpha", true);
    addEngine("Beta", true);
    network.retryLimit = 1;
    // Alpha always times out. With a limit of 1 it is fetched twice, and each failure shows its
    // own caption before "Error: Read Timeout" ends it.
    network.respond = [](const std::string& url) -> std::string {
        if (url.find("Alpha") != std::string::npos)
            throw Exception("Read Timeout");
        return listPage(10, 1);
    };
    runPoll();

    // Alpha: two fetches, then "Error: ". Beta starts with a count of 0 and gets its page.
    EXPECT_EQ(network.requestedUrls.size(), 3u);
    EXPECT_THAT(window.captions(),
                ElementsAre("Working ... 0%", "Working ... 0% Alpha", "Read Timeout",
                            "Read Timeout", "Error: Read Timeout", "Working ... 0% Beta",
                            "100% Beta", "Done... 100%"));
    EXPECT_THAT(rowRanksAndPages(), ElementsAre("1@1"));
}

TEST_F(PollRunTest, APageTooLargeToHoldFailsThatFetchOnly) {
    addEngine("Alpha", true);
    network.retryLimit = 1;
    int call = 0;
    network.respond = [&call](const std::string&) -> std::string {
        // bad_alloc is caught as a failed fetch with the caption "Out of memory" and is retried
        // like any other failure.
        if (++call == 1)
            throw std::bad_alloc();
        return listPage(10, 2);
    };
    runPoll();

    EXPECT_EQ(network.requestedUrls.size(), 2u);
    EXPECT_THAT(window.captions(), ElementsAre("Working ... 0%", "Working ... 0% Alpha",
                                               "Out of memory", "100% Alpha", "Done... 100%"));
    EXPECT_THAT(rowRanksAndPages(), ElementsAre("2@1"));
}

struct BodyCase {
    std::string body;
    bool isShort;
};

class PollShortPageTest : public PollRunTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(PollShortPageTest, ABodyUnderTenCharactersAfterLeadingLineBreaksIsShort) {
    addEngine("Alpha", true);
    network.retryLimit = 0;
    window.depth = 1;
    // GetParam is static, so the lambda can read the case without capturing the test.
    network.respond = [](const std::string&) { return GetParam().body; };
    runPoll();
    const auto captions = window.captions();
    if (GetParam().isShort)
        EXPECT_EQ(captions[2], "Minimal data returned");
    else
        EXPECT_EQ(captions[2], "100% Alpha");
}

// Line breaks at the start are not counted, so "\r\n\n\r1234567890" keeps ten characters and is
// good, while "\r\n\r\n12345678" keeps eight and is short.
INSTANTIATE_TEST_SUITE_P(Bodies, PollShortPageTest,
                         ::testing::Values(BodyCase{"1234567890", false},
                                           BodyCase{"\r\n\n\r1234567890", false},
                                           BodyCase{"123456789", true}, BodyCase{"", true},
                                           BodyCase{"\r\n\r\n\r\n\r\n\r\n\r\n", true},
                                           BodyCase{"\r\n\r\n12345678", true},
                                           BodyCase{" 12345678", true}));

// ---- Stop and the end of an engine -------------------------------------------------------------

TEST_F(PollRunTest, StopDuringAFetchStillProcessesThatPageThenEndsEveryEngine) {
    addEngine("Alpha", true);
    addEngine("Beta", true);
    window.depth = 100;
    network.respond = [this](const std::string&) {
        window.members.StopRequested = true; // the Stop button, served while the client waits
        return listPage(10, 2);
    };
    runPoll();

    // The page in flight is still processed, giving row 2@1 and 10% of depth 100. Beta is looked
    // up but never fetched.
    EXPECT_EQ(network.requestedUrls.size(), 1u);
    EXPECT_THAT(rowRanksAndPages(), ElementsAre("2@1"));
    EXPECT_THAT(table.lookups, ElementsAre("Alpha", "Beta"));
    EXPECT_THAT(window.captions(), ElementsAre("Working ... 0%", "Working ... 0% Alpha",
                                               "10% Alpha", "Working ... 0% Beta", "Done... 100%"));
}

TEST_F(PollRunTest, EnginesArePolledInListOrder) {
    addEngine("Alpha", true);
    addEngine("Beta", false);
    addEngine("Gamma", true);
    addEngine("Delta", true);
    network.respond = [](const std::string&) { return listPage(10); };
    runPoll();
    EXPECT_THAT(table.lookups, ElementsAre("Alpha", "Gamma", "Delta"));
    // Item indexes are positions in the full list, so the unselected Beta at index 1 is skipped.
    EXPECT_THAT(window.eventsStartingWith("item "), ElementsAre("0", "2", "3"));
    // There is one script copy per selected engine.
    EXPECT_EQ(table.copies, 3);
}

TEST_F(PollRunTest, AnEmptyFirstUrlEndsTheEngineWithoutWaitOrFetch) {
    FakeScriptTable::Script empty = listScript("Alpha");
    // With no A parts the first URL is empty, so Alpha ends before any wait, and `waits` holds
    // only Beta's single wait.
    empty.record.AString = {};
    empty.record.AValue = {};
    addEngine("Alpha", true, empty);
    addEngine("Beta", true);
    network.respond = [](const std::string&) { return listPage(10); };
    runPoll();

    EXPECT_THAT(network.requestedUrls, ElementsAre("http://Beta.test/s?q=blue+widgets&p=0"));
    EXPECT_EQ(waits.size(), 1u);
    EXPECT_THAT(window.captions(), ElementsAre("Working ... 0%", "Working ... 0% Alpha",
                                               "Working ... 0% Beta", "100% Beta", "Done... 100%"));
}

TEST_F(PollRunTest, APageWithoutChunksIsFollowedByTheFirstPageAgain) {
    addEngine("Alpha", true);
    int call = 0;
    network.respond = [&call](const std::string&) {
        // Ten tabs are a good page, but the clean-up leaves nothing of it: no chunk.
        return ++call == 1 ? std::string(10, '\t') : listPage(10, 5);
    };
    runPoll();

    // After the chunkless page the next fetch uses the A form again with p=1, and its hit counts
    // as page 2.
    EXPECT_THAT(network.requestedUrls, ElementsAre("http://Alpha.test/s?q=blue+widgets&p=0",
                                                   "http://Alpha.test/s?q=blue+widgets&p=1"));
    EXPECT_THAT(rowRanksAndPages(), ElementsAre("5@2"));
}

// ---- progress ----------------------------------------------------------------------------------

TEST_F(PollRunTest, ProgressFollowsPagesAndIsHeldAtOneHundred) {
    addEngine("Alpha", true); // APageLength 10
    window.depth = 40;
    network.respond = [](const std::string&) { return listPage(8); };
    runPoll();
    // 32 ranks after four pages: a fifth page is fetched, and 125 is held at 100.
    EXPECT_THAT(window.positions(), ElementsAre("0", "0", "25", "50", "75", "100", "100", "100"));
    EXPECT_EQ(network.requestedUrls.size(), 5u);
}

TEST(ProgressPositionTest, TruncatesAndClamps) {
    struct Case {
        int pageLength, depth, page, expected;
    };
    // With 3/7, page 1 gives 3*100/7 = 42.8, truncated to 42. A depth of 0 gives 100, while a page
    // length of 0 or less gives 0.
    const Case cases[] = {{10, 40, 1, 25}, {10, 40, 4, 100}, {10, 40, 5, 100}, {3, 7, 1, 42},
                          {0, 40, 3, 0},   {10, 0, 1, 100},  {0, 0, 1, 0},     {-10, 40, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ProgressPosition(c.pageLength, c.depth, c.page), c.expected)
            << c.pageLength << "/" << c.depth << "*" << c.page;
}

// ---- the page steps' message box ---------------------------------------------------------------

TEST_F(PollRunTest, AScriptWithoutMarkerTemplatesShowsItsProblemOnEveryPage) {
    FakeScriptTable::Script script = listScript("Alpha");
    // An empty IncPlanB leaves no marker template, so each fetched page shows the error message
    // box, twice here.
    script.IncPlanB.clear();
    addEngine("Alpha", true, script);
    window.depth = 2;
    network.respond = [](const std::string&) { return listPage(3); };
    runPoll();
    EXPECT_THAT(window.eventsStartingWith("message "),
                ElementsAre("Error: There was a problem with Search Engine script file on Alpha",
                            "Error: There was a problem with Search Engine script file on Alpha"));
}

// ---- errors outside the fetch ------------------------------------------------------------------

TEST_F(PollRunTest, ABadNetworkSettingEndsTheBusyStateAndIsPassedOn) {
    addEngine("Alpha", true);
    network.failBadSetting = true;
    network.badSetting = "1.0";
    // The inner try checks the message and then rethrows, so EXPECT_THROW still sees the
    // EConvertError.
    EXPECT_THROW(
        {
            try {
                runPoll();
            } catch (const EConvertError& error) {
                EXPECT_EQ(error.message(), "'1.0' is not a valid integer value");
                throw;
            }
        },
        EConvertError);
    const std::vector<std::string> end(window.events.end() - 4, window.events.end());
    // The teardown runs even though the run threw, but with no "Done" caption. The client is
    // released before any script is looked up.
    EXPECT_THAT(end, ElementsAre("SetBusy 0", "stop 0", "UpdateResultsMenus", "cursor default"));
    EXPECT_EQ(network.clientsDestroyed, 1);
    EXPECT_THAT(table.lookups, IsEmpty());
}

TEST_F(PollRunTest, AMissingScriptFieldEndsTheBusyStateAndFreesTheLists) {
    addEngine("Alpha", true);
    table.copyError = "Delay2";
    // The list is filled beforehand to show that the teardown empties it even when the copy
    // throws.
    window.members.state.ChunkList.add("left from before");
    EXPECT_THROW(runPoll(), EDatabaseError);
    EXPECT_EQ(window.events.back(), "cursor default");
    EXPECT_EQ(window.eventsStartingWith("SetBusy ").back(), "0");
    EXPECT_EQ(window.members.state.ChunkList.count(), 0);
    EXPECT_THAT(network.requestedUrls, IsEmpty());
}

TEST_F(PollRunTest, AWindowClosingDuringAFetchEndsTheRunWithoutTouchingTheTable) {
    addEngine("Alpha", true);
    addEngine("Beta", true);
    window.depth = 100;
    // The window closes mid-fetch, so the page is dropped: no rows, and Beta is never looked up.
    network.respond = [this](const std::string&) {
        window.closing = true;
        return listPage(10, 1);
    };
    runPoll();
    EXPECT_EQ(network.requestedUrls.size(), 1u);
    EXPECT_THAT(table.lookups, ElementsAre("Alpha"));
    EXPECT_THAT(window.rows(), IsEmpty());
    EXPECT_EQ(window.events.back(), "cursor default");
}

TEST_F(PollRunTest, AWindowClosingDuringTheWaitEndsTheRunBeforeTheFetch) {
    addEngine("Alpha", true);
    PollRun run(window, network);
    // The window closes inside the pause, so the run returns before the fetch and counts no page.
    run.setPause([this](int) { window.closing = true; });
    run.run();
    EXPECT_THAT(network.requestedUrls, IsEmpty());
    EXPECT_EQ(window.members.state.PageCounter, 0);
    EXPECT_EQ(window.events.back(), "cursor default");
}

// ---- the wait before each fetch ----------------------------------------------------------------

TEST_F(PollRunTest, WaitsTheScriptDelayBeforeEveryFetchIncludingRetries) {
    FakeScriptTable::Script script = listScript("Alpha");
    script.record.Delay = 500;
    script.record.Delay2 = 500;
    addEngine("Alpha", true, script);
    network.retryLimit = 1;
    int call = 0;
    network.respond = [&call](const std::string&) {
        // The empty first body is retried, and each attempt waits the script's 500 ms.
        return ++call == 1 ? std::string() : listPage(10);
    };
    runPoll();
    EXPECT_THAT(waits, ElementsAre(500, 500));
}

TEST(FetchDelayTest, FollowsDelayAndDelay2) {
    EXPECT_EQ(FetchDelayMillis(0, 0, 5), 0);
    EXPECT_EQ(FetchDelayMillis(500, 500, 5), 500);
    EXPECT_EQ(FetchDelayMillis(-500, -500, 5), 0);
    EXPECT_EQ(FetchDelayMillis(INT_MIN, INT_MAX, 5), 0); // a negative wait is no wait
    for (long long second = 1700000000; second < 1700000200; ++second) {
        const int up = FetchDelayMillis(1000, 3000, second);
        // When Delay is below Delay2 the wait lies in [Delay, Delay2 - 1]. When it is above, 3000
        // over 1000 gives [3000, 4999]. A Delay2 of 0 gives [1000, 1999], and 0..40000 stays at or
        // below 32767.
        EXPECT_TRUE(up >= 1000 && up <= 2999) << up;
        const int down = FetchDelayMillis(3000, 1000, second);
        EXPECT_TRUE(down >= 3000 && down <= 4999) << down;
        const int open = FetchDelayMillis(1000, 0, second);
        EXPECT_TRUE(open >= 1000 && open <= 1999) << open;
        const int wide = FetchDelayMillis(0, 40000, second);
        EXPECT_TRUE(wide >= 0 && wide <= 32767) << wide;
        EXPECT_GE(FetchDelayMillis(-5000, 100, second), 0);
        EXPECT_EQ(FetchDelayMillis(1000, 3000, second), up); // same second, same draw
    }
}

TEST(FetchDelayTest, DifferentSecondsDrawDifferentWaits) {
    std::set<int> seen;
    for (long long second = 0; second < 50; ++second)
        seen.insert(FetchDelayMillis(0, 30000, second));
    // Fifty different seconds must give more than 40 distinct waits, so the draw really depends on
    // the second.
    EXPECT_GT(seen.size(), 40u);
}

TEST(FetchDelayTest, PauseRunsTheIdleHookAndWaitsAboutTheTime) {
    int idleCalls = 0;
    net::ScopedIdleHook hook([&idleCalls] { ++idleCalls; });
    const auto start = std::chrono::steady_clock::now();
    PauseWithIdleHook(60);
    // A negative length waits no time, so the elapsed time comes from the 60 ms call alone.
    PauseWithIdleHook(-1000);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(60));
    // Generous bounds: a loaded machine or a sanitizer build stretches every slice.
    EXPECT_LT(elapsed, std::chrono::milliseconds(5000));
    EXPECT_GE(idleCalls, 1);
}

} // namespace
} // namespace tidemark::test
