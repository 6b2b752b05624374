/*
 * Declares a PollWindow for terminal use. The caller fills the public term, URL, depth and
 * any-match fields before the poll, and the matching getters hand them to the run. The selected
 * engines come from the Engine list passed in, and each engine's position in that list is its
 * index. Calls that would move a cursor, bar or menu do nothing, and isClosing always returns
 * false, so the window itself never stops a run.
 */
#pragma once

#include "engine/poll/PollWindow.h"

#include <string>
#include <vector>

namespace tidemark::console {

// A poll window on a terminal: the progress captions go to standard error as they change; the
// rows stay in the results model for the caller to print.
class ConsolePollWindow final : public PollWindow {
public:
    // One entry of the engine list: the name engineItem returns and whether the run polls that
    // engine.
    struct Engine {
        std::string name;
        bool selected = false;
    };

    ConsolePollWindow(PollScriptTable& table, std::vector<Engine> engines);

    std::string term;
    std::string urlText;
    // Number of results to look through, 100 unless the caller sets it.
    int depth = 100;
    bool anyMatchTicked = false;

    PollMembers& pollMembers() override { return members_; }
    PollScriptTable& scriptTable() override { return table_; }
    ResultsModel& results() override { return results_; }
    int engineCount() const override { return static_cast<int>(engines_.size()); }
    int selectedEngineCount() const override;
    bool isEngineSelected(int index) const override;
    std::string engineItem(int index) const override;
    void setEngineItemIndex(int) override {}
    std::string searchTerm() const override { return term; }
    std::string url() const override { return urlText; }
    int searchDepth() const override { return depth; }
    bool anyMatch() const override { return anyMatchTicked; }
    void setProgressPosition(int) override {}
    void setProgressCaption(const std::string& caption) override;
    void repaintProgressBar() override {}
    void repaintWindow() override {}
    void SetBusy(bool) override {}
    void setStopEnabled(bool) override {}
    void setCursor(PollCursor) override {}
    void UpdateResultsMenus() override {}
    bool isClosing() const override { return false; }
    void showPlainMessage(const std::string& text, const std::string& caption) override;

private:
    // Held by reference, so the caller's table must outlive the window.
    PollScriptTable& table_;
    std::vector<Engine> engines_;
    // Owned by the window; the run writes into them through pollMembers() and results(), and the
    // caller reads results() after the run.
    PollMembers members_;
    ResultsModel results_;
};

} // namespace tidemark::console
