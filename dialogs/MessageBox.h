#pragma once

#include <memory>

#include <QList>
#include <QMessageBox>
#include <QString>

namespace tidemark {

// The program's plain message boxes (the exception display, simple warnings). Tests queue answers
// so that no box ever waits for a user: a queued answer is returned at once and the box that would
// have been shown is recorded instead.
class MessageBox final {
public:
    struct Shown {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
    };

    // Shows the box modally and returns the button pressed.
    static QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon,
                                            const QString& title, const QString& text,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok);

    // The box show() runs, not yet shown. The text is plain text: messages may quote what a
    // server or a file said, which must never be read as markup.
    static std::unique_ptr<QMessageBox> build(QWidget* parent, QMessageBox::Icon icon,
                                              const QString& title, const QString& text,
                                              QMessageBox::StandardButtons buttons);

    // Tests: the next show() answers this without showing anything and records its box.
    static void setNextAnswer(QMessageBox::StandardButton answer);
    // Tests: the boxes recorded since the last call, oldest first.
    static QList<Shown> takeShown();
    // Tests: forget queued answers and recorded boxes.
    static void resetTestHooks();
};

} // namespace tidemark
