#pragma once

#include "grid/PrintSettings.h"

#include <memory>
#include <vector>

#include <QDialog>

class QPrinter;
class QPrintPreviewWidget;
class QPushButton;

namespace tidemark {

class ResultsModel;

// The print preview of the results grid, "Preview": every page of the grid as it prints, paged
// with "Previous" and "Next", printed through the printer dialog with "Print" (with the
// orientation chosen there, for that print only), closed with "Close". It opens over the whole
// screen, at its top-left corner.
class GridPreviewWindow final : public QDialog {
    Q_OBJECT
public:
    GridPreviewWindow(const ResultsModel& results, std::vector<int> columnWidths,
                      PrintSettings settings, QWidget* parent = nullptr);
    ~GridPreviewWindow() override;

    QPushButton* previousButton() const { return previous_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* closeButton() const { return close_; }
    QPrintPreviewWidget* preview() const { return preview_; }

    // Places the window over the whole screen it opens on.
    void coverScreen();

private slots:
    void showPreviousPage();
    void showNextPage();
    void printFromPreview();
    void updateButtons();

private:
    const ResultsModel& results_;
    std::vector<int> columnWidths_;
    PrintSettings settings_;
    std::unique_ptr<QPrinter> printer_;
    QPrintPreviewWidget* preview_;
    QPushButton* previous_;
    QPushButton* next_;
    QPushButton* print_;
    QPushButton* close_;
};

} // namespace tidemark
