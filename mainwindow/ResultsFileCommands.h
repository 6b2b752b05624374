#pragma once

#include <functional>
#include <string>

#include <QString>

class QTableView;
class QWidget;

namespace tidemark {

class ResultsModel;

// "&Save Results..." and "&Open Results...": their dialogs, the results file and the folder they
// remember. The main window owns one and runs it from Save2Click and Open2Click. Each dialog keeps
// the last name chosen in it and offers it again.
class ResultsFileCommands final {
public:
    static const QString SaveTitle;
    static const QString OpenTitle;
    static const QString Filter;
    static const QString DefaultExt;

    ResultsFileCommands(QWidget* parent, ResultsModel& results, QTableView* grid);

    // Shows the save dialog in `exportFolder`; when confirmed, writes the grid and its column
    // widths to the file and sets `exportFolder` to the file's folder. Errors ("Cannot Create "
    // and the name, or the system's message) propagate with `exportFolder` unchanged.
    void Save(std::string& exportFolder);

    // Shows the open dialog in `exportFolder`; when confirmed, reads the file into the grid and
    // sets `exportFolder` to the file's folder. `updateResultsMenus` runs after a confirmed or a
    // cancelled dialog, not after a failure, which propagates with grid and folder unchanged.
    void Open(std::string& exportFolder, const std::function<void()>& updateResultsMenus);

private:
    QWidget* parent_;
    ResultsModel& results_;
    QTableView* grid_;
    QString saveFileName_;
    QString openFileName_;
};

} // namespace tidemark
