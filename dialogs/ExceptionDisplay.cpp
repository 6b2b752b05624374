/*
 * Turns an error message into a critical message box captioned with the application title.
 * runShowingErrors calls a handler so that a std::exception it throws ends in that box and the
 * program continues.
 */
#include "dialogs/ExceptionDisplay.h"

#include "dialogs/ApplicationTitle.h"
#include "dialogs/MessageBox.h"

#include <QApplication>
#include <QWidget>

namespace tidemark {

std::string exceptionDisplayText(const std::string& message) {
    // The comparison is unsigned, so UTF-8 bytes above 127 also get a stop. "Disk full" becomes
    // "Disk full.", while ")", "!" or a closing quote, all below ".", get none.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + '.';
    return message;
}

void showExceptionMessage(const std::string& message) {
    // A modal window comes first so the box stacks over an open dialog. When there is no window at
    // all the parent may be null.
    QWidget* parent = QApplication::activeModalWidget();
    if (parent == nullptr)
        parent = QApplication::activeWindow();
    MessageBox::show(parent, QMessageBox::Critical, QString::fromLatin1(kApplicationTitle),
                     QString::fromStdString(exceptionDisplayText(message)), QMessageBox::Ok);
}

void showException(const std::exception& error) {
    showExceptionMessage(error.what());
}

void runShowingErrors(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        showException(error);
    }
}

} // namespace tidemark
