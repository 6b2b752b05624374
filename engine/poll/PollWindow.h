#pragma once

#include "engine/pages/MessageBoxHost.h"
#include "engine/pages/PollState.h"
#include "engine/poll/PollScriptTable.h"
#include "engine/results/ResultsModel.h"

#include <string>

namespace tidemark {

// The main window's members that a poll run sets and that keep their last values between runs.
struct PollMembers {
    // Counters, script copy, page texts and line lists of the run.
    PollState state;
    // The name of the engine being polled: its item in the engine list.
    std::string Engine_Record;
    // Set only by the Stop button; the run clears it when it starts and tests it once per page.
    bool StopRequested = false;
    // Further attempts one page may have after a failed fetch (network value HTTPRetryTimes).
    int RetryLimit = 0;
};

enum class PollCursor { Default, Hourglass };

// What a poll run reads and drives of the main window. The main window implements it over its
// controls; tests implement it with a recording fake. The message box of the page steps comes
// through the MessageBoxHost base.
class PollWindow : public MessageBoxHost {
public:
    // The run's state, kept by the window.
    virtual PollMembers& pollMembers() = 0;
    // The script table, positioned by FindKey on its index SEName.
    virtual PollScriptTable& scriptTable() = 0;
    // Where the result rows go.
    virtual ResultsModel& results() = 0;

    // The engine list (multiple selection), read as it stands at each call.
    virtual int engineCount() const = 0;
    virtual int selectedEngineCount() const = 0;
    virtual bool isEngineSelected(int index) const = 0;
    virtual std::string engineItem(int index) const = 0;
    // Moves the list's focus to an engine without changing the selection.
    virtual void setEngineItemIndex(int index) = 0;

    // The inputs: search term box, URL box, search depth box and "Any Match".
    virtual std::string searchTerm() const = 0;
    virtual std::string url() const = 0;
    virtual int searchDepth() const = 0;
    virtual bool anyMatch() const = 0;

    // The progress bar: a position within 0..100 and the caption it shows as its text.
    virtual void setProgressPosition(int position) = 0;
    virtual void setProgressCaption(const std::string& caption) = 0;
    // Paints the progress bar at once, then the whole window.
    virtual void repaintProgressBar() = 0;
    virtual void repaintWindow() = 0;

    // Enables or disables the sixteen input controls (false enables them): the busy state.
    virtual void SetBusy(bool busy) = 0;
    virtual void setStopEnabled(bool enabled) = 0;
    virtual void setCursor(PollCursor cursor) = 0;
    // Sets the results menu items by whether the grid holds results.
    virtual void UpdateResultsMenus() = 0;

    // True once the window has begun to close: the run then ends at its next step (a fetch in
    // progress or the wait before one at once) and touches the script table no more.
    virtual bool isClosing() const = 0;
};

} // namespace tidemark
