#pragma once

#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMainWindow;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace tidemark {

class DepthSpinEdit;
class GradientBand;
class HistoryComboBox;
class ResultsGrid;
class ResultsModel;

// The main window's controls, with the names the window gives them, and how they are laid out
// band by band: the engine picker's column, the input strip, the grid with its progress bar, the
// notes and the status band. The window owns the widgets; this only builds them and their hints.
struct TidemarkControls {
    // Builds the controls into `window`'s central widget; the grid shows `results`. The search
    // term box has the focus.
    void buildControls(QMainWindow& window, ResultsModel& results);
    // Each control's long hint for the status band.
    void setHints();

    // The status band's text while no hint is shown.
    static QString defaultStatusText();

    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLabel* HTMLabel1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QLabel* Label2 = nullptr;
    HistoryComboBox* LUCombo1 = nullptr;
    QLabel* Label15 = nullptr;
    DepthSpinEdit* AdvSpinEdit1 = nullptr;
    QLabel* Label3 = nullptr;
    HistoryComboBox* LUCombo2 = nullptr;
    QCheckBox* JvXPCheckbox1 = nullptr;
    QPushButton* JvXPButton1 = nullptr;
    QPushButton* JvXPButton2 = nullptr;
    QPushButton* JvXPButton3 = nullptr;
    QProgressBar* JvSpecialProgress1 = nullptr;
    ResultsGrid* AdvStringGrid1 = nullptr;
    QPlainTextEdit* DBMemo1 = nullptr;
    GradientBand* JvGradient2 = nullptr;
    QLabel* Label31 = nullptr;
    QPushButton* JvXPButton5 = nullptr;
    QPushButton* JvXPButton4 = nullptr;
    QPushButton* JvXPButton6 = nullptr;

private:
    QWidget* buildEngineColumn(QWidget* parent);
    QWidget* buildInputStrip(QWidget* parent);
    void buildGrid(QWidget* parent, ResultsModel& results);
    void buildNotes(QWidget* parent);
    QWidget* buildStatusBand(QWidget* parent);
    void setEnginePickerHints();
    void setInputHints();
    void setStatusBandHints();
};

} // namespace tidemark
