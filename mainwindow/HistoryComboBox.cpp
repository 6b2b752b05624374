#include "mainwindow/HistoryComboBox.h"

#include <QCompleter>
#include <QLineEdit>

namespace tidemark {

HistoryComboBox::HistoryComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(MaxEntries);
    auto* completer = new QCompleter(model(), this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    setCompleter(completer);
    connect(this, &QComboBox::editTextChanged, this, &HistoryComboBox::textChanged);
}

QStringList HistoryComboBox::history() const {
    QStringList entries;
    for (int i = 0; i < count(); ++i)
        entries << itemText(i);
    return entries;
}

void HistoryComboBox::setHistory(const QStringList& entries) {
    const QString typed = currentText();
    const QSignalBlocker blocker(this);
    clear();
    // Every stored entry is offered, however many; typing trims the history to the limit.
    addItems(entries);
    setCurrentIndex(-1);
    setEditText(typed);
}

void HistoryComboBox::addToHistory(const QString& text) {
    if (text.isEmpty() || findText(text, Qt::MatchFixedString) >= 0) // MatchFixedString: no case
        return;
    const QString typed = currentText();
    const QSignalBlocker blocker(this);
    while (count() >= MaxEntries)
        removeItem(count() - 1);
    insertItem(0, text);
    setCurrentIndex(-1);
    setEditText(typed);
}

void HistoryComboBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // A box that loses the focus because it was disabled (a poll starting) was not left by the
    // user: the poll adds no entry.
    if (isEnabled())
        addToHistory(currentText());
}

} // namespace tidemark
