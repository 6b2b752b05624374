#include "program/TidemarkApplication.h"

#include "dialogs/ApplicationTitle.h"
#include "dialogs/ExceptionDisplay.h"
#include "dialogs/Look.h"

#include <clocale>

namespace tidemark {

TidemarkApplication::TidemarkApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Qt has just set the whole C locale from the environment. The user's language stays for the
    // rest, but numbers that the C library prints or reads keep their decimal point: files must
    // not depend on the desktop's language.
    std::setlocale(LC_NUMERIC, "C");
    setApplicationName(QString::fromLatin1(kApplicationTitle));
    look::applyApplicationLook(*this);
}

bool TidemarkApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showException(error);
    }
    return false;
}

} // namespace tidemark
