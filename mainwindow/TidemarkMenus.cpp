/*
 * Builds the main window's File and Help menus on its menu bar and the grid's popup menu, and
 * keeps each menu and action in the struct's fields so the window can connect them to handlers.
 * buildMenus runs the three builders in turn. Two helpers create a menu or an action and give it
 * an object name. The popup's actions are also added to the grid, so their shortcuts work without
 * the popup being open.
 */
#include "mainwindow/TidemarkMenus.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace tidemark {

namespace {

// Items are appended in call order, so the order of calls is the order in the menu. An empty key
// sequence, as the Help items pass, leaves the item without a shortcut.
QAction* makeAction(QMenu* menu, const QString& caption, const QKeySequence& shortcut,
                    const char* name) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    return action;
}

// Menus go onto the bar in call order, so File comes before Help because buildMenus builds it
// first.
QMenu* makeMenu(QMainWindow& window, const QString& caption, const char* name) {
    QMenu* menu = window.menuBar()->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

} // namespace

// `grid` is dereferenced by buildPopupMenu, so it must not be null.
void TidemarkMenus::buildMenus(QMainWindow& window, QWidget* grid) {
    buildFileMenu(window);
    buildHelpMenu(window);
    buildPopupMenu(window, grid);
}

void TidemarkMenus::buildFileMenu(QMainWindow& window) {
    File2 = makeMenu(window, QStringLiteral("&File"), "File2");
    Open2 = makeAction(File2, QStringLiteral("&Open Results..."),
                       QKeySequence(Qt::CTRL | Qt::Key_O), "Open2");
    Save2 = makeAction(File2, QStringLiteral("&Save Results..."),
                       QKeySequence(Qt::CTRL | Qt::Key_S), "Save2");
    // Ctrl+C, Ctrl+X and Ctrl+V here mean Clear, Export and Preview; while a command is enabled,
    // the window's key filter lets it take the key before a focused box.
    ClearResults2 = makeAction(File2, QStringLiteral("&Clear Results..."),
                               QKeySequence(Qt::CTRL | Qt::Key_C), "ClearResults2");
    File2->addSeparator();
    Export2 = makeAction(File2, QStringLiteral("E&xport..."), QKeySequence(Qt::CTRL | Qt::Key_X),
                         "Export2");
    File2->addSeparator();
    Print2 =
        makeAction(File2, QStringLiteral("&Print"), QKeySequence(Qt::CTRL | Qt::Key_P), "Print2");
    Preview2 = makeAction(File2, QStringLiteral("Pre&view..."), QKeySequence(Qt::CTRL | Qt::Key_V),
                          "Preview2");
    PageSetup2 = makeAction(File2, QStringLiteral("Pa&ge Setup..."),
                            QKeySequence(Qt::CTRL | Qt::Key_G), "PageSetup2");
    File2->addSeparator();
    Exit2 = makeAction(File2, QStringLiteral("E&xit"), QKeySequence(Qt::Key_Escape), "Exit2");
}

void TidemarkMenus::buildHelpMenu(QMainWindow& window) {
    Help3 = makeMenu(window, QStringLiteral("&Help"), "Help3");
    Help4 = makeAction(Help3, QStringLiteral("&Help..."), QKeySequence(Qt::Key_F1), "Help4");
    Demos2 = makeAction(Help3, QStringLiteral("&Tutorials..."), {}, "Demos2");
    Support2 = makeAction(Help3, QStringLiteral("&Support..."), {}, "Support2");
    Help3->addSeparator();
    About2 = makeAction(Help3, QStringLiteral("&About..."), {}, "About2");
}

void TidemarkMenus::buildPopupMenu(QMainWindow& window, QWidget* grid) {
    // The popup is not on the menu bar; it is parented to the window so it is deleted with it.
    JvPopupMenu1 = new QMenu(&window);
    JvPopupMenu1->setObjectName(QStringLiteral("JvPopupMenu1"));
    Delete2 =
        makeAction(JvPopupMenu1, QStringLiteral("Delete"), QKeySequence(Qt::Key_Delete), "Delete2");
    CopywithTags2 = makeAction(JvPopupMenu1, QStringLiteral("Copy with &Tags"),
                               QKeySequence(Qt::CTRL | Qt::Key_T), "CopywithTags2");
    CopywoTags2 = makeAction(JvPopupMenu1, QStringLiteral("&Copy wo Tags"),
                             QKeySequence(Qt::CTRL | Qt::Key_Insert), "CopywoTags2");
    // Its shortcuts work while the grid has the focus.
    for (QAction* action : JvPopupMenu1->actions()) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        grid->addAction(action);
    }
}

} // namespace tidemark
