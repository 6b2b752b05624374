#pragma once

#include "engine/poll/PollWindow.h"

namespace tidemark {

class ResultsModel;

// What the poll's view of the main window needs from the window itself besides its controls: the
// state a run keeps, the rows it writes, and the window's own rules for busy state and menus.
class MainPollHost {
public:
    virtual PollMembers& pollMembers() = 0;
    virtual ResultsModel& results() = 0;
    virtual void SetBusy(bool busy) = 0;
    virtual void UpdateResultsMenus() = 0;
    virtual void setStopEnabled(bool enabled) = 0;
    virtual bool closing() const = 0;
    // The script table moved to another engine; the notes memo follows it.
    virtual void scriptTableMoved() = 0;

protected:
    ~MainPollHost() = default;
};

} // namespace tidemark
