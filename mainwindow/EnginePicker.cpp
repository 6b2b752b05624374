#include "mainwindow/EnginePicker.h"

#include "platform/tables/Table.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>

namespace tidemark {

namespace {

QString htmlEscaped(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped();
}

} // namespace

EnginePicker::EnginePicker(const Controls& controls, db::Database& database, db::Table& scriptTable)
    : controls_(controls), viewport_(controls.engines->viewport()), SE3Table(scriptTable),
      FennickQuery(database, "FennickQuery") {
    controls.engines->viewport()->installEventFilter(this);
}

bool EnginePicker::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    // Compared by address only: the list may be part way through its destruction.
    if (watched != viewport_ ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
         type != QEvent::MouseButtonDblClick))
        return false;
    // After the list has taken a left click, so the rule sees the new selection.
    if (type == QEvent::MouseButtonRelease)
        QTimer::singleShot(0, this, &EnginePicker::mouseUp);
    // The right button selects nothing: a multi-selection survives a right click.
    return static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
}

void EnginePicker::fillCountryFilter() {
    QComboBox* filter = controls_.filter;
    const QSignalBlocker blocker(filter);
    filter->clear();
    filter->addItem(QStringLiteral("All"));
    FennickQuery.close();
    FennickQuery.clearParams();
    // The few countries are sorted once found, not every engine's country before they are found.
    FennickQuery.setSQL("SELECT country FROM (SELECT DISTINCT country FROM SE3) ORDER BY country");
    FennickQuery.open();
    for (FennickQuery.first(); !FennickQuery.eof(); FennickQuery.next())
        filter->addItem(QString::fromStdString(FennickQuery.fieldByName("Country").asString()));
    FennickQuery.close();
    filter->setCurrentIndex(0);
}

void EnginePicker::RefreshEngineList() {
    FennickQuery.close();
    FennickQuery.clearParams();
    const QString country = controls_.filter->currentText();
    if (country == QLatin1String("All")) {
        FennickQuery.setSQL("SELECT Name FROM SE3 ORDER BY Name COLLATE NOCASE");
    } else {
        // The country is bound, never spliced into the SQL, so any text filters as it reads.
        FennickQuery.setSQL("SELECT Name FROM SE3 WHERE Country = ?1 ORDER BY Name COLLATE NOCASE");
        FennickQuery.bindText(1, country.toStdString());
    }
    FennickQuery.open();
    QStringList names;
    for (FennickQuery.first(); !FennickQuery.eof(); FennickQuery.next())
        names << QString::fromStdString(FennickQuery.fieldByName("Name").asString());
    FennickQuery.close();
    QListWidget* list = controls_.engines;
    const QSignalBlocker blocker(list);
    list->clear();
    list->addItems(names);
    if (list->count() > 0)
        list->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
}

void EnginePicker::closeQuery() {
    FennickQuery.close();
}

bool EnginePicker::hasSelectedEngine() const {
    return !controls_.engines->selectedItems().isEmpty();
}

void EnginePicker::followFocusedEngine() {
    const QListWidgetItem* focused = controls_.engines->currentItem();
    if (focused == nullptr || !SE3Table.active())
        return;
    SE3Table.findKey(focused->text().toStdString());
    showLink();
    showNotes();
}

void EnginePicker::showLink() {
    if (!SE3Table.active() || SE3Table.eof())
        return;
    const std::string name = SE3Table.fieldByName("Name").asString();
    const std::string homePage = SE3Table.fieldByName("HomePage").asString();
    controls_.link->setText(QStringLiteral("<a href=\"") + htmlEscaped(homePage) +
                            QStringLiteral("\" style=\"color:#0000ff\">") + htmlEscaped(name) +
                            QStringLiteral("</a>"));
}

void EnginePicker::showNotes() {
    if (!SE3Table.active() || SE3Table.eof())
        return;
    controls_.notes->setPlainText(QString::fromStdString(SE3Table.fieldByName("Notes").asString()));
}

int EnginePicker::engineCount() const {
    return controls_.engines->count();
}

int EnginePicker::selectedEngineCount() const {
    return static_cast<int>(controls_.engines->selectedItems().size());
}

bool EnginePicker::isEngineSelected(int index) const {
    const QListWidgetItem* item = controls_.engines->item(index);
    return item != nullptr && item->isSelected();
}

std::string EnginePicker::engineName(int index) const {
    const QListWidgetItem* item = controls_.engines->item(index);
    return item == nullptr ? std::string() : item->text().toStdString();
}

void EnginePicker::beginRun() {
    userFocusRow_ = controls_.engines->currentRow();
}

void EnginePicker::showRunAt(int index) {
    // The user's handlers (the Go rule, the focused engine's link) must not take the run's moves
    // for clicks.
    const QSignalBlocker blocker(controls_.engines);
    controls_.engines->setCurrentRow(index, QItemSelectionModel::NoUpdate);
}

void EnginePicker::endRun() {
    // The focus goes back where the user left it, so the next Go rule shows the user's engine,
    // not the last one the run polled.
    const QSignalBlocker blocker(controls_.engines);
    controls_.engines->setCurrentRow(userFocusRow_, QItemSelectionModel::NoUpdate);
}

} // namespace tidemark
