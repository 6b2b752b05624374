#include "mainwindow/FormSettings.h"

#include <algorithm>

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QWidget>

namespace tidemark {

namespace {

// The stored size when the screen's available area holds it and the window can be that small,
// else the design size; never larger than the area.
QSize openingSize(const WindowPlacement& placement, const QSize& minimum, const QRect& available) {
    const QSize stored(placement.width(), placement.height());
    const QSize design(FormIni::designPlacement.width(), FormIni::designPlacement.height());
    const bool fits = stored.width() >= minimum.width() && stored.height() >= minimum.height() &&
                      stored.width() <= available.width() && stored.height() <= available.height();
    return (fits ? stored : design).boundedTo(available.size());
}

} // namespace

void applyPlacement(QWidget* window, const WindowPlacement& placement) {
    const QScreen* screen =
        window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry()
                                              : QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QSize minimum = window->minimumSizeHint().expandedTo(window->minimumSize());
    window->resize(openingSize(placement, minimum, available));
    // Centred by the size the window really took, which its minimum may have made larger; a
    // window larger than the area keeps its top left corner in it.
    QRect normal(QPoint(0, 0), window->size());
    normal.moveCenter(available.center());
    normal.moveTopLeft(
        QPoint(std::max(normal.left(), available.left()), std::max(normal.top(), available.top())));
    window->setGeometry(normal);
    if (placement.maximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

WindowPlacement placementOf(const QWidget* window) {
    QRect normal = window->normalGeometry();
    if (!normal.isValid())
        normal = window->geometry();
    return {normal.left(), normal.top(), normal.left() + normal.width(),
            normal.top() + normal.height(), window->isMaximized() && !window->isMinimized()};
}

std::vector<int> columnWidthsOf(const QTableView* grid) {
    std::vector<int> widths;
    const int columns = grid->model() != nullptr ? grid->model()->columnCount() : 0;
    for (int column = 0; column < columns; ++column)
        widths.push_back(grid->columnWidth(column));
    return widths;
}

void applyColumnWidths(QTableView* grid, const std::vector<int>& widths) {
    const int columns = grid->model() != nullptr ? grid->model()->columnCount() : 0;
    for (int column = 0; column < columns && column < static_cast<int>(widths.size()); ++column)
        if (grid->columnWidth(column) != widths[static_cast<std::size_t>(column)])
            grid->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
}

} // namespace tidemark
