#pragma once

#include <string>

class QMainWindow;

namespace tidemark {

class HistoryComboBox;
class ResultsGrid;

// What FORM.INI in the program folder keeps of the main window: its placement and the grid's
// column widths when the window is made, the two histories and the widths again when it is shown,
// and everything when it closes.
class MainWindowSettings final {
public:
    struct Widgets {
        QMainWindow* window = nullptr;
        HistoryComboBox* searchTerms = nullptr;
        HistoryComboBox* urls = nullptr;
        ResultsGrid* grid = nullptr;
    };

    MainWindowSettings(const Widgets& widgets, std::string exeFolder);

    void readAtCreate();
    void readAtShow();
    void write();

private:
    Widgets widgets_;
    std::string exeFolder_;
    // The histories were read from FORM.INI, so writing them keeps what the user had.
    bool historiesLoaded_ = false;
};

} // namespace tidemark
