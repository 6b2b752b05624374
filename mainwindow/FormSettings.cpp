#include "mainwindow/FormSettings.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QWidget>

namespace tidemark {

void applyPlacement(QWidget* window, const WindowPlacement& placement) {
    QRect normal(0, 0, placement.width(), placement.height());
    const QScreen* screen =
        window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr)
        normal.moveCenter(screen->availableGeometry().center());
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

QStringList toStringList(const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts)
        list.append(QString::fromStdString(text));
    return list;
}

std::vector<std::string> toStdStrings(const QStringList& texts) {
    std::vector<std::string> list;
    for (const QString& text : texts)
        list.push_back(text.toStdString());
    return list;
}

} // namespace tidemark
