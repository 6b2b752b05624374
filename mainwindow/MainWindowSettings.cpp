#include "mainwindow/MainWindowSettings.h"

#include "dialogs/QtText.h"
#include "grid/ResultsGrid.h"
#include "mainwindow/FormSettings.h"
#include "mainwindow/HistoryComboBox.h"

#include <utility>

#include <QMainWindow>

namespace tidemark {

MainWindowSettings::MainWindowSettings(const Widgets& widgets, std::string exeFolder)
    : widgets_(widgets), exeFolder_(std::move(exeFolder)) {}

void MainWindowSettings::readAtCreate() {
    const FormIni settings(exeFolder_);
    applyPlacement(widgets_.window, settings.readPlacement());
    // The grid keeps its stored widths from the start, so a show that stops before reading them
    // again does not write defaults over them at close.
    applyColumnWidths(widgets_.grid, settings.readColumnWidths(FormIni::columnWidthSection));
}

void MainWindowSettings::readAtShow() {
    const FormIni settings(exeFolder_);
    widgets_.searchTerms->setHistory(
        toStringList(settings.readHistory(FormIni::searchTermSection)));
    widgets_.urls->setHistory(toStringList(settings.readHistory(FormIni::urlSection)));
    historiesLoaded_ = true;
    applyColumnWidths(widgets_.grid, settings.readColumnWidths(FormIni::columnWidthSection));
}

void MainWindowSettings::write() {
    FormIni settings(exeFolder_);
    if (historiesLoaded_) {
        settings.writeHistory(FormIni::searchTermSection,
                              toStdStrings(widgets_.searchTerms->history()));
        settings.writeHistory(FormIni::urlSection, toStdStrings(widgets_.urls->history()));
    }
    settings.writeColumnWidths(FormIni::columnWidthSection, columnWidthsOf(widgets_.grid));
    // Written with the rest at close, where the window is still on screen to say whether it is
    // maximized; one replacement of the file instead of a second one at destruction.
    settings.writePlacement(placementOf(widgets_.window));
    settings.updateFile();
}

} // namespace tidemark
