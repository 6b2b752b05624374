#pragma once

#include <functional>

#include <QObject>
#include <QString>

class QLineEdit;

namespace tidemark {

// Text drop targets on the search term and URL boxes: while registered, a text dragged onto a box
// is accepted and its drop handed to that box's handler; anything else is refused.
class TextDropTargets final : public QObject {
    Q_OBJECT
public:
    using DropHandler = std::function<void(const QString& text)>;

    TextDropTargets(QLineEdit* term, DropHandler termDrop, QLineEdit* url, DropHandler urlDrop,
                    QObject* parent);

    // Registers (true) or unregisters (false) both targets.
    void setRegistered(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* term_;
    DropHandler termDrop_;
    QLineEdit* url_;
    DropHandler urlDrop_;
};

} // namespace tidemark
