#pragma once

#include "platform/tables/Query.h"

#include <string>

#include <QObject>

class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace tidemark {

namespace db {
class Database;
class Table;
} // namespace db

// The engine picker of the main window: the country filter and the engine list read from the
// script table, the link to the focused engine's home page and the notes of the engine the script
// table stands on. A run moves the list's focus from engine to engine; the picker keeps those
// moves from the user's handlers and gives the focus back where the user left it.
class EnginePicker final : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QComboBox* filter = nullptr;
        QListWidget* engines = nullptr;
        QLabel* link = nullptr;
        QPlainTextEdit* notes = nullptr;
    };

    // `scriptTable` is the open script table the list is read from and the notes follow.
    EnginePicker(const Controls& controls, db::Database& database, db::Table& scriptTable);

    // "All" and the countries of the script table, "All" chosen; the list is left as it is.
    void fillCountryFilter();
    // Refills the list for the chosen country; its first engine is selected and focused.
    void RefreshEngineList();
    // Forgets the query; the window closes it with the tables.
    void closeQuery();

    bool hasSelectedEngine() const;
    // Positions the script table on the focused engine and shows its link and notes; with no
    // focused engine nothing changes.
    void followFocusedEngine();
    // The notes of the engine the script table stands on.
    void showNotes();

    // The list as a run reads it, in list order.
    int engineCount() const;
    int selectedEngineCount() const;
    bool isEngineSelected(int index) const;
    std::string engineName(int index) const;

    // A run: it begins, shows the engine at `index` as the one it polls, and ends.
    void beginRun();
    void showRunAt(int index);
    void endRun();

signals:
    // A mouse button (any) was released over the list, after the list has taken the click.
    void mouseUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLink();

    Controls controls_;
    // The list's viewport, whose mouse buttons the picker filters.
    const QObject* viewport_ = nullptr;
    db::Table& SE3Table;
    db::Query FennickQuery;
    // The list's focused row when the run began (-1: none).
    int userFocusRow_ = -1;
};

} // namespace tidemark
