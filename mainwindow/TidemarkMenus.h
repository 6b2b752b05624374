#pragma once

class QAction;
class QMainWindow;
class QMenu;
class QWidget;

namespace tidemark {

// The main window's File and Help menus and the grid's popup menu, with the names, captions and
// shortcuts the window gives them. The window connects each item to its handler.
struct TidemarkMenus {
    // Adds the menus to `window`'s menu bar; the popup's items act while `grid` has the focus.
    void buildMenus(QMainWindow& window, QWidget* grid);

    QMenu* File2 = nullptr;
    QAction* Open2 = nullptr;
    QAction* Save2 = nullptr;
    QAction* ClearResults2 = nullptr;
    QAction* Export2 = nullptr;
    QAction* Print2 = nullptr;
    QAction* Preview2 = nullptr;
    QAction* PageSetup2 = nullptr;
    QAction* Exit2 = nullptr;
    QMenu* Help3 = nullptr;
    QAction* Help4 = nullptr;
    QAction* Demos2 = nullptr;
    QAction* Support2 = nullptr;
    QAction* About2 = nullptr;
    QMenu* JvPopupMenu1 = nullptr;
    QAction* Delete2 = nullptr;
    QAction* CopywithTags2 = nullptr;
    QAction* CopywoTags2 = nullptr;

private:
    void buildFileMenu(QMainWindow& window);
    void buildHelpMenu(QMainWindow& window);
    void buildPopupMenu(QMainWindow& window, QWidget* grid);
};

} // namespace tidemark
