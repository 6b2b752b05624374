/*
 * Previews the grid's printed pages on the dialog's own high-resolution printer and prints them on
 * request. The constructor applies the print settings to that printer. Whenever the preview
 * redraws, its paintRequested builds a fresh GridPrinter over the stored results, column widths
 * and settings. The page buttons move the preview's current page, and updateButtons, which also
 * runs on every preview change, enables them by page number. Print uses a separate printer, so
 * choices made in the printer dialog leave the preview's printer unchanged.
 */
#include "grid/printing/GridPreviewWindow.h"

#include "grid/printing/GridPrinter.h"
#include "grid/printing/GridPrinting.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tidemark {

GridPreviewWindow::GridPreviewWindow(const ResultsModel& results, std::vector<int> columnWidths,
                                     PrintSettings settings, QWidget* parent)
    : QDialog(parent), results_(results), columnWidths_(std::move(columnWidths)),
      settings_(std::move(settings)),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setWindowTitle(QStringLiteral("Preview"));
    GridPrinter::preparePage(*printer_, settings_);
    preview_ = new QPrintPreviewWidget(printer_.get(), this);
    preview_->setViewMode(QPrintPreviewWidget::SinglePageView);
    preview_->setZoomMode(QPrintPreviewWidget::FitInView);
    // Each redraw lays the pages out again through a new GridPrinter for the printer the preview
    // passes in.
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        GridPrinter(results_, columnWidths_, settings_).print(*printer);
    });
    connect(preview_, &QPrintPreviewWidget::previewChanged, this,
            &GridPreviewWindow::updateButtons);

    previous_ = new QPushButton(QStringLiteral("Previous"), this);
    next_ = new QPushButton(QStringLiteral("Next"), this);
    print_ = new QPushButton(QStringLiteral("Print"), this);
    close_ = new QPushButton(QStringLiteral("Close"), this);
    connect(previous_, &QPushButton::clicked, this, &GridPreviewWindow::showPreviousPage);
    connect(next_, &QPushButton::clicked, this, &GridPreviewWindow::showNextPage);
    connect(print_, &QPushButton::clicked, this, &GridPreviewWindow::printFromPreview);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    // Auto-default is turned off on every button so that none becomes the dialog's default for the
    // Enter key.
    for (QPushButton* button : {previous_, next_, print_, close_}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(preview_, 1);

    // The first preview is built here, and coverScreen then sizes the window to the screen.
    preview_->updatePreview();
    coverScreen();
}

GridPreviewWindow::~GridPreviewWindow() = default;

// Uses the parent's screen, or else the primary screen. With neither available, the window keeps
// its size and place.
void GridPreviewWindow::coverScreen() {
    const QScreen* screen = parentWidget() != nullptr && parentWidget()->screen() != nullptr
                                ? parentWidget()->screen()
                                : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    // The frame's corner at the screen's corner (move places the frame), the screen's size inside.
    move(screen->geometry().topLeft());
    resize(screen->geometry().size());
}

void GridPreviewWindow::showPreviousPage() {
    preview_->setCurrentPage(preview_->currentPage() - 1);
    updateButtons();
}

void GridPreviewWindow::showNextPage() {
    preview_->setCurrentPage(preview_->currentPage() + 1);
    updateButtons();
}

void GridPreviewWindow::updateButtons() {
    // Pages are numbered from 1: on page 1 of 3 Previous is disabled and Next enabled, and on page
    // 3 of 3 Next is disabled.
    previous_->setEnabled(preview_->currentPage() > 1);
    next_->setEnabled(preview_->currentPage() < preview_->pageCount());
}

void GridPreviewWindow::printFromPreview() {
    // The orientation is set before the dialog so that the dialog opens with the settings'
    // orientation. preparePage with keepOrientation true then keeps whatever the user picked, and
    // settings_ itself is never changed.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(settings_.orientation);
    if (!GridPrinting::askPrinter(printer, this))
        return;
    GridPrinter::preparePage(printer, settings_, true);
    GridPrinter(results_, columnWidths_, settings_).print(printer);
}

} // namespace tidemark
