/*
 * Adapts the main window to the poll engine's PollWindow interface: inputs and progress go
 * straight to the widgets in Controls, while busy state, menus, closing, run state and results are
 * forwarded to the host. The class is also its own PollScriptTable, passing lookups to the wrapped
 * SE3 table and telling the host after each key lookup.
 */
#include "mainwindow/MainPollWindow.h"

#include "dialogs/MessageBox.h"
#include "mainwindow/DepthSpinEdit.h"
#include "mainwindow/EnginePicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>

namespace tidemark {

// Keeps a reference to the host and copies of the widget pointers, so the host and those widgets
// must outlive this object.
MainPollWindow::MainPollWindow(MainPollHost& host, const Controls& controls, db::Table& scriptTable)
    : host_(host), controls_(controls), table_(scriptTable) {}

PollMembers& MainPollWindow::pollMembers() {
    return host_.pollMembers();
}

ResultsModel& MainPollWindow::results() {
    return host_.results();
}

int MainPollWindow::engineCount() const {
    return controls_.engines->engineCount();
}

int MainPollWindow::selectedEngineCount() const {
    return controls_.engines->selectedEngineCount();
}

bool MainPollWindow::isEngineSelected(int index) const {
    return controls_.engines->isEngineSelected(index);
}

std::string MainPollWindow::engineItem(int index) const {
    return controls_.engines->engineName(index);
}

void MainPollWindow::setEngineItemIndex(int index) {
    controls_.engines->showRunAt(index);
}

std::string MainPollWindow::searchTerm() const {
    return controls_.searchTerm->currentText().toStdString();
}

std::string MainPollWindow::url() const {
    return controls_.url->currentText().toStdString();
}

int MainPollWindow::searchDepth() const {
    return controls_.depth->value();
}

bool MainPollWindow::anyMatch() const {
    return controls_.anyMatch->isChecked();
}

void MainPollWindow::setProgressPosition(int position) {
    controls_.progress->setValue(position);
}

void MainPollWindow::setProgressCaption(const std::string& caption) {
    QString shown = QString::fromStdString(caption);
    // Line breaks become spaces, so a caption with CR LF in it shows on one line.
    shown.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The bar would replace "%p", "%v" and "%m" with its own numbers; a zero-width space keeps
    // such a text (from a page or an error) as it reads.
    for (const char* placeholder : {"%p", "%v", "%m"})
        shown.replace(QLatin1String(placeholder),
                      QStringLiteral("%") + QChar(0x200B) + QLatin1Char(placeholder[1]));
    // By here "50%p" reads "50%", a zero-width space and "p", so the bar shows it as written.
    controls_.progress->setFormat(shown);
}

void MainPollWindow::repaintProgressBar() {
    controls_.progress->repaint();
}

void MainPollWindow::repaintWindow() {
    controls_.window->update();
}

// The picker starts or ends its run before the host updates its own busy state.
void MainPollWindow::SetBusy(bool busy) {
    if (busy)
        controls_.engines->beginRun();
    else
        controls_.engines->endRun();
    host_.SetBusy(busy);
}

void MainPollWindow::setStopEnabled(bool enabled) {
    host_.setStopEnabled(enabled);
}

void MainPollWindow::setCursor(PollCursor cursor) {
    // Any cursor other than Hourglass hides the wait cursor.
    hourglass_.show(cursor == PollCursor::Hourglass);
}

void MainPollWindow::UpdateResultsMenus() {
    host_.UpdateResultsMenus();
}

bool MainPollWindow::isClosing() const {
    return host_.closing();
}

void MainPollWindow::showPlainMessage(const std::string& text, const std::string& caption) {
    // No parent window and no icon.
    MessageBox::show(nullptr, QMessageBox::NoIcon, QString::fromStdString(caption),
                     QString::fromStdString(text));
}

bool MainPollWindow::FindKey(const std::string& name) {
    // The host is told after every lookup, found or not.
    const bool found = table_.FindKey(name);
    host_.scriptTableMoved();
    return found;
}

void MainPollWindow::CopyScriptRecord(PollState& state) {
    table_.CopyScriptRecord(state);
}

} // namespace tidemark
