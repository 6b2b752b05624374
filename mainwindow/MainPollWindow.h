#pragma once

#include "dialogs/WaitCursor.h"
#include "engine/poll/PollWindow.h"
#include "engine/poll/SE3PollScriptTable.h"
#include "mainwindow/MainPollHost.h"

class QAbstractSpinBox;
class QCheckBox;
class QComboBox;
class QProgressBar;
class QWidget;

namespace tidemark {

class DepthSpinEdit;
class EnginePicker;

// The main window as a poll run sees it: its engine picker, inputs, progress bar, results and busy
// state. The script table is the window's SE3Table; the notes memo follows it as the run moves it
// from engine to engine.
class MainPollWindow final : public PollWindow, private PollScriptTable {
public:
    // The controls a run reads and drives.
    struct Controls {
        QWidget* window = nullptr;
        EnginePicker* engines = nullptr;
        QComboBox* searchTerm = nullptr;
        QComboBox* url = nullptr;
        DepthSpinEdit* depth = nullptr;
        QCheckBox* anyMatch = nullptr;
        QProgressBar* progress = nullptr;
    };

    MainPollWindow(MainPollHost& host, const Controls& controls, db::Table& scriptTable);

    PollMembers& pollMembers() override;
    PollScriptTable& scriptTable() override { return *this; }
    ResultsModel& results() override;
    int engineCount() const override;
    int selectedEngineCount() const override;
    bool isEngineSelected(int index) const override;
    std::string engineItem(int index) const override;
    void setEngineItemIndex(int index) override;
    std::string searchTerm() const override;
    std::string url() const override;
    int searchDepth() const override;
    bool anyMatch() const override;
    void setProgressPosition(int position) override;
    void setProgressCaption(const std::string& caption) override;
    void repaintProgressBar() override;
    void repaintWindow() override;
    void SetBusy(bool busy) override;
    void setStopEnabled(bool enabled) override;
    void setCursor(PollCursor cursor) override;
    void UpdateResultsMenus() override;
    bool isClosing() const override;
    void showPlainMessage(const std::string& text, const std::string& caption) override;

private:
    // PollScriptTable
    bool FindKey(const std::string& name) override;
    void CopyScriptRecord(PollState& state) override;

    MainPollHost& host_;
    Controls controls_;
    SE3PollScriptTable table_;
    WaitCursor hourglass_;
};

} // namespace tidemark
