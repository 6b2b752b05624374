#pragma once

#include "mainwindow/FormIni.h"

#include <vector>

class QTableView;
class QWidget;

namespace tidemark {

// Between the main window's widgets and what FORM.INI stores of them.

// Gives the window the placement's width and height, centred on its screen, maximized when the
// placement says so (the restored size stays the placement's). A size the screen's available area
// cannot hold, or one below the window's minimum, gives the design size instead.
void applyPlacement(QWidget* window, const WindowPlacement& placement);
// The window's restored (normal) rectangle and whether it is maximized now.
WindowPlacement placementOf(const QWidget* window);

// The widths of the grid's columns, column 0 first.
std::vector<int> columnWidthsOf(const QTableView* grid);
// Sets each column whose width differs; a column the grid stretches takes the stretch again.
void applyColumnWidths(QTableView* grid, const std::vector<int>& widths);

} // namespace tidemark
