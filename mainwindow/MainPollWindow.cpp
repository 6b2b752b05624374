#include "mainwindow/MainPollWindow.h"

#include "dialogs/MessageBox.h"
#include "mainwindow/DepthSpinEdit.h"
#include "mainwindow/HistoryComboBox.h"
#include "mainwindow/TidemarkUnit.h"

#include <QCheckBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

namespace tidemark {

MainPollWindow::MainPollWindow(TTidemarkForm& form) : form_(form), table_(form.SE3Table) {}

PollMembers& MainPollWindow::pollMembers() {
    return form_.pollMembers_;
}

ResultsModel& MainPollWindow::results() {
    return form_.results_;
}

int MainPollWindow::engineCount() const {
    return form_.ListBox1->count();
}

int MainPollWindow::selectedEngineCount() const {
    return static_cast<int>(form_.ListBox1->selectedItems().size());
}

bool MainPollWindow::isEngineSelected(int index) const {
    const QListWidgetItem* item = form_.ListBox1->item(index);
    return item != nullptr && item->isSelected();
}

std::string MainPollWindow::engineItem(int index) const {
    const QListWidgetItem* item = form_.ListBox1->item(index);
    return item == nullptr ? std::string() : item->text().toStdString();
}

void MainPollWindow::setEngineItemIndex(int index) {
    form_.ListBox1->setCurrentRow(index, QItemSelectionModel::NoUpdate);
}

std::string MainPollWindow::searchTerm() const {
    return form_.LUCombo1->currentText().toStdString();
}

std::string MainPollWindow::url() const {
    return form_.LUCombo2->currentText().toStdString();
}

int MainPollWindow::searchDepth() const {
    return form_.AdvSpinEdit1->value();
}

bool MainPollWindow::anyMatch() const {
    return form_.JvXPCheckbox1->isChecked();
}

void MainPollWindow::setProgressPosition(int position) {
    form_.JvSpecialProgress1->setValue(position);
}

void MainPollWindow::setProgressCaption(const std::string& caption) {
    QString shown = QString::fromStdString(caption);
    shown.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The bar would replace "%p", "%v" and "%m" with its own numbers; a zero-width space keeps
    // such a text (from a page or an error) as it reads.
    for (const char* placeholder : {"%p", "%v", "%m"})
        shown.replace(QLatin1String(placeholder),
                      QStringLiteral("%") + QChar(0x200B) + QLatin1Char(placeholder[1]));
    form_.JvSpecialProgress1->setFormat(shown);
}

void MainPollWindow::repaintProgressBar() {
    form_.JvSpecialProgress1->repaint();
}

void MainPollWindow::repaintWindow() {
    form_.update();
}

void MainPollWindow::SetBusy(bool busy) {
    form_.SetBusy(busy);
}

void MainPollWindow::setStopEnabled(bool enabled) {
    form_.JvXPButton2->setEnabled(enabled);
}

void MainPollWindow::setCursor(PollCursor cursor) {
    hourglass_.show(cursor == PollCursor::Hourglass);
}

void MainPollWindow::UpdateResultsMenus() {
    form_.UpdateResultsMenus();
}

bool MainPollWindow::isClosing() const {
    return form_.closing();
}

void MainPollWindow::showPlainMessage(const std::string& text, const std::string& caption) {
    MessageBox::show(nullptr, QMessageBox::NoIcon, QString::fromStdString(caption),
                     QString::fromStdString(text));
}

bool MainPollWindow::FindKey(const std::string& name) {
    const bool found = table_.FindKey(name);
    form_.showFocusedEngine();
    return found;
}

void MainPollWindow::CopyScriptRecord(PollState& state) {
    table_.CopyScriptRecord(state);
}

} // namespace tidemark
