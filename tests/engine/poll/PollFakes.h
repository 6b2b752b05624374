#pragma once

#include "engine/poll/PageClient.h"
#include "engine/poll/PollWindow.h"
#include "engine/results/ResultsModel.h"
#include "engine/script/ScriptRecord.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// Fakes for driving a poll run without a window, a table or a network.
namespace tidemark::test {

// A main window that records every call the run makes, in order, as short texts such as
// "SetBusy 1", "caption Done... 100%" or "item 2".
class RecordingPollWindow final : public PollWindow {
public:
    struct Engine {
        std::string name;
        bool selected = false;
    };

    explicit RecordingPollWindow(PollScriptTable& table) : table_(table) {}

    std::vector<Engine> engines;
    std::string term = "blue widgets";
    std::string urlText = "target.test";
    int depth = 10;
    bool anyMatchTicked = false;
    bool closing = false;
    PollMembers members;
    ResultsModel resultRows;
    std::vector<std::string> events;

    // Every event that starts with `prefix`, with the prefix removed.
    std::vector<std::string> eventsStartingWith(const std::string& prefix) const;
    // The captions in the order they were set.
    std::vector<std::string> captions() const { return eventsStartingWith("caption "); }
    std::vector<std::string> positions() const { return eventsStartingWith("position "); }
    // The result rows below the header, skipping an empty last row.
    std::vector<ResultsModel::Row> rows() const;

    PollMembers& pollMembers() override { return members; }
    PollScriptTable& scriptTable() override { return table_; }
    ResultsModel& results() override { return resultRows; }
    int engineCount() const override { return static_cast<int>(engines.size()); }
    int selectedEngineCount() const override;
    bool isEngineSelected(int index) const override;
    std::string engineItem(int index) const override;
    void setEngineItemIndex(int index) override;
    std::string searchTerm() const override { return term; }
    std::string url() const override { return urlText; }
    int searchDepth() const override { return depth; }
    bool anyMatch() const override { return anyMatchTicked; }
    void setProgressPosition(int position) override;
    void setProgressCaption(const std::string& caption) override;
    void repaintProgressBar() override;
    void repaintWindow() override;
    void SetBusy(bool busy) override;
    void setStopEnabled(bool enabled) override;
    void setCursor(PollCursor cursor) override;
    void UpdateResultsMenus() override;
    bool isClosing() const override { return closing; }
    void showPlainMessage(const std::string& text, const std::string& caption) override;

private:
    PollScriptTable& table_;
};

// Scripts by engine name, with their two memos.
class FakeScriptTable final : public PollScriptTable {
public:
    struct Script {
        SE3Record record;
        std::string IncPlanB;
        std::string StartKeyPlanB;
    };

    std::map<std::string, Script> scripts;
    std::vector<std::string> lookups;
    int copies = 0;
    // When set, CopyScriptRecord raises this table error.
    std::string copyError;

    bool FindKey(const std::string& name) override;
    void CopyScriptRecord(PollState& state) override;

private:
    const Script* current_ = nullptr;
};

// A network whose client answers through `respond` and records every request.
class FakeNetwork final : public PollNetwork {
public:
    std::function<std::string(const std::string& url)> respond;
    int retryLimit = 3;
    // The clients' read timeout in milliseconds.
    int readTimeout = 0;
    // When set, ApplyNetworkSettings raises the conversion error of this text.
    std::string badSetting;
    bool failBadSetting = false;

    std::vector<std::string> requestedUrls;
    std::vector<std::string> userAgents;
    int clientsCreated = 0;
    int clientsDestroyed = 0;

    std::unique_ptr<PageClient> createClient() override;
    int ApplyNetworkSettings(PageClient& client) override;
};

// A script for the fake engines: first page "http://NAME.test/s?q=TERM&p=PAGE" from its A parts,
// later pages from its B parts with "&page=", one result per "<li>" (unnumbered markers).
FakeScriptTable::Script listScript(const std::string& name, int pageLength = 10);

// A result page of `count` list items; the item with number `hitAt` (1-based, 0 for none) links
// to http://target.test/.
std::string listPage(int count, int hitAt = 0);

} // namespace tidemark::test
