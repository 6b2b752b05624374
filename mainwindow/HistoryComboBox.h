#pragma once

#include <QComboBox>
#include <QStringList>

namespace tidemark {

// A text box with a drop-down history, newest first. Leaving the box with a text that is not
// empty and not yet in the history (compared without case) puts it at the front, dropping the
// oldest entries so the history never passes its limit. While the user types, the text is
// completed from the first history entry that begins with it (case ignored).
class HistoryComboBox final : public QComboBox {
    Q_OBJECT
public:
    static constexpr int MaxEntries = 15;

    explicit HistoryComboBox(QWidget* parent = nullptr);

    QStringList history() const;
    // Replaces the history (for the settings file); keeps the typed text.
    void setHistory(const QStringList& entries);
    // The rule applied on leaving the box.
    void addToHistory(const QString& text);

signals:
    // The typed text changed, by typing, completion, a drop or a pick from the history.
    void textChanged(const QString& text);

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace tidemark
