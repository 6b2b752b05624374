/*
 * Runs the save and open commands for the results grid. Each command shows a file dialog built by
 * requestFor from the shared export folder and the name last chosen in that same dialog, then
 * passes the chosen path, the results and the grid's column widths to ResultsFile. A cancelled
 * dialog returns an empty path and changes nothing. Each dialog keeps its own last name, while the
 * export folder comes in by reference and moves to the chosen file's folder only after the file
 * call returns.
 */
#include "mainwindow/ResultsFileCommands.h"

#include "dialogs/FileDialog.h"
#include "engine/results/ResultsFile.h"
#include "mainwindow/FormSettings.h"
#include "platform/files/FileNames.h"

#include <QAbstractItemModel>
#include <QTableView>

namespace tidemark {

const QString ResultsFileCommands::SaveTitle = QStringLiteral("Save contents of Tidemark");
const QString ResultsFileCommands::OpenTitle = QStringLiteral("Open a Tidemark file");
const QString ResultsFileCommands::Filter = QStringLiteral("Tidemark File (*.td)");
const QString ResultsFileCommands::DefaultExt = QStringLiteral("td");

namespace {

// The dialog starts in the folder and offers the last name chosen in it, without its folder:
// the folder may have moved on since (an export sets it too).
FileDialog::Request requestFor(FileDialog::Mode mode, const QString& title,
                               const std::string& exportFolder, const QString& lastFileName) {
    // The name offered is what follows the last slash: "/a/b/r.td" has its last slash at 4, so
    // mid(5) gives "r.td"; a name with no slash gets index -1 + 1 = 0 and is kept whole.
    return {mode,
            title,
            ResultsFileCommands::Filter,
            ResultsFileCommands::DefaultExt,
            QString::fromStdString(exportFolder),
            lastFileName.mid(lastFileName.lastIndexOf(QLatin1Char('/')) + 1)};
}

} // namespace

ResultsFileCommands::ResultsFileCommands(QWidget* parent, ResultsModel& results, QTableView* grid)
    : parent_(parent), results_(results), grid_(grid) {}

void ResultsFileCommands::Save(std::string& exportFolder) {
    const QString chosen = FileDialog::show(
        parent_, requestFor(FileDialog::Mode::save, SaveTitle, exportFolder, saveFileName_));
    if (chosen.isEmpty())
        return;
    saveFileName_ = chosen;
    const std::string fileName = chosen.toStdString();
    ColumnWidths widths = columnWidthsOf(grid_);
    // Pads or truncates the widths to exactly the results' column count: a grid reporting four
    // widths gets two entries of the default width appended.
    widths.resize(ResultsModel::columnCount, FormIni::defaultColumnWidth);
    ResultsFile::save(fileName, results_, widths);
    exportFolder = fileFolder(fileName);
}

void ResultsFileCommands::Open(std::string& exportFolder,
                               const std::function<void()>& updateResultsMenus) {
    const QString chosen = FileDialog::show(
        parent_, requestFor(FileDialog::Mode::open, OpenTitle, exportFolder, openFileName_));
    if (!chosen.isEmpty()) {
        openFileName_ = chosen;
        const std::string fileName = chosen.toStdString();
        // The grid's current widths are the starting values handed to ResultsFile::open, and
        // whatever it leaves in them is applied back to the grid.
        ColumnWidths widths = columnWidthsOf(grid_);
        ResultsFile::open(fileName, results_, widths);
        applyColumnWidths(grid_, widths);
        // The file's header row is the view's header.
        if (grid_->model() != nullptr)
            emit grid_->model()->headerDataChanged(Qt::Horizontal, 0,
                                                   grid_->model()->columnCount() - 1);
        exportFolder = fileFolder(fileName);
    }
    // Reached on both a confirmed and a cancelled dialog; an empty function is skipped rather than
    // called.
    if (updateResultsMenus)
        updateResultsMenus();
}

} // namespace tidemark
