/*
 * Implements the fakes declared in the header. RecordingPollWindow turns every call the run makes
 * into a short text appended to `events`, and its query helpers filter those texts back out or
 * read the results grid. FakeNetwork hands out FakeClient objects that keep a reference to the
 * network: each request pushes its URL and current user agent into the network's vectors and is
 * answered by `respond`. FakeScriptTable remembers the script of the last successful FindKey, and
 * CopyScriptRecord copies it into the poll state. listScript and listPage build a script and
 * result pages that fit each other.
 */
#include "tests/engine/poll/PollFakes.h"

#include "platform/Exceptions.h"

#include <algorithm>

namespace tidemark::test {

namespace {

class FakeClient final : public PageClient {
public:
    explicit FakeClient(FakeNetwork& network) : network_(network) {}
    // Counting destructions lets a test check that each client the run created was also released,
    // even when the run ends by an exception.
    ~FakeClient() override { ++network_.clientsDestroyed; }

    void setUserAgent(const std::string& userAgent) override { userAgent_ = userAgent; }
    std::string Get(const std::string& url) override {
        network_.requestedUrls.push_back(url);
        network_.userAgents.push_back(userAgent_);
        // With no `respond` set, every fetch returns an empty body, which the run treats as a
        // short page.
        return network_.respond ? network_.respond(url) : std::string();
    }
    int readTimeout() const override { return network_.readTimeout; }

private:
    FakeNetwork& network_;
    std::string userAgent_;
};

} // namespace

std::vector<std::string> RecordingPollWindow::eventsStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& event : events)
        if (event.rfind(prefix, 0) == 0)
            found.push_back(event.substr(prefix.size()));
    return found;
}

std::vector<ResultsModel::Row> RecordingPollWindow::rows() const {
    std::vector<ResultsModel::Row> found;
    // Row 0 is the header, so reading starts at row 1. A row whose first cell is empty is skipped.
    for (int row = 1; row < resultRows.rowCount(); ++row) {
        if (resultRows.cell(0, row).empty())
            continue;
        ResultsModel::Row cells;
        for (int column = 0; column < ResultsModel::columnCount; ++column)
            cells[static_cast<std::size_t>(column)] = resultRows.cell(column, row);
        found.push_back(cells);
    }
    return found;
}

int RecordingPollWindow::selectedEngineCount() const {
    return static_cast<int>(std::count_if(engines.begin(), engines.end(),
                                          [](const Engine& engine) { return engine.selected; }));
}

bool RecordingPollWindow::isEngineSelected(int index) const {
    // at() throws std::out_of_range for an index outside the list instead of reading past it.
    return engines.at(static_cast<std::size_t>(index)).selected;
}

std::string RecordingPollWindow::engineItem(int index) const {
    return engines.at(static_cast<std::size_t>(index)).name;
}

void RecordingPollWindow::setEngineItemIndex(int index) {
    events.push_back("item " + std::to_string(index));
}

void RecordingPollWindow::setProgressPosition(int position) {
    events.push_back("position " + std::to_string(position));
}

void RecordingPollWindow::setProgressCaption(const std::string& caption) {
    events.push_back("caption " + caption);
}

void RecordingPollWindow::repaintProgressBar() {
    events.push_back("repaint bar");
}

void RecordingPollWindow::repaintWindow() {
    events.push_back("repaint window");
}

void RecordingPollWindow::SetBusy(bool busy) {
    events.push_back(std::string("SetBusy ") + (busy ? "1" : "0"));
}

void RecordingPollWindow::setStopEnabled(bool enabled) {
    events.push_back(std::string("stop ") + (enabled ? "1" : "0"));
}

void RecordingPollWindow::setCursor(PollCursor cursor) {
    events.push_back(cursor == PollCursor::Hourglass ? "cursor hourglass" : "cursor default");
}

void RecordingPollWindow::UpdateResultsMenus() {
    events.push_back("UpdateResultsMenus");
}

void RecordingPollWindow::showPlainMessage(const std::string& text, const std::string& caption) {
    events.push_back("message " + caption + ": " + text);
}

bool FakeScriptTable::FindKey(const std::string& name) {
    lookups.push_back(name);
    const auto found = scripts.find(name);
    // A miss leaves current_ unchanged, so a later CopyScriptRecord still copies the script of the
    // previous hit.
    if (found == scripts.end())
        return false;
    current_ = &found->second;
    return true;
}

void FakeScriptTable::CopyScriptRecord(PollState& state) {
    ++copies;
    // The copy is counted before the error is thrown, so a failing copy still shows up in
    // `copies`.
    if (!copyError.empty())
        throw EDatabaseError("SE3Table: Field '" + copyError + "' not found");
    // Before any successful FindKey there is nothing to copy, and the state is left as it is.
    if (current_ == nullptr)
        return;
    state.SE3_Record = current_->record;
    state.TemplateList.setText(current_->IncPlanB);
    state.AnchorList.setText(current_->StartKeyPlanB);
}

std::unique_ptr<PageClient> FakeNetwork::createClient() {
    ++clientsCreated;
    return std::make_unique<FakeClient>(*this);
}

int FakeNetwork::ApplyNetworkSettings(PageClient&) {
    // Otherwise the returned number becomes the run's RetryLimit; the default of 3 is what
    // SetsUpAndEndsInOrder expects.
    if (failBadSetting)
        throw EConvertError::invalidInteger(badSetting);
    return retryLimit;
}

// The A parts give the first page's URL with "&p=" and the B parts give later pages with "&page=".
// WordConnector joins the words of the term, turning "blue widgets" into "blue+widgets".
FakeScriptTable::Script listScript(const std::string& name, int pageLength) {
    FakeScriptTable::Script script;
    SE3Record& r = script.record;
    r.Name = name;
    r.HomePage = "http://" + name + ".test/";
    r.Method1 = true;
    r.AString[0] = "http://" + name + ".test/s?q=";
    r.AValue[0] = "KeyWord";
    r.AString[1] = "&p=";
    r.AValue[1] = "PageNo";
    r.BString[0] = "http://" + name + ".test/s?q=";
    r.BValue[0] = "KeyWord";
    r.BString[1] = "&page=";
    r.BValue[1] = "PageNo";
    r.APageLength = pageLength;
    r.WordConnector = "+";
    script.IncPlanB = "<li>~*~*false~*~*";
    return script;
}

std::string listPage(int count, int hitAt) {
    std::string page = "<html><head><title>results</title></head><body><ul>";
    for (int i = 1; i <= count; ++i) {
        // Items are numbered from 1, so a hitAt of 0 never matches and the page holds no link to
        // target.test.
        const std::string site = i == hitAt ? "target.test" : "site" + std::to_string(i) + ".test";
        page += "<li><a href=\"http://" + site + "/\">result " + std::to_string(i) + "</a></li>";
    }
    return page + "</ul></body></html>";
}

} // namespace tidemark::test
