#include "program/TidemarkApplication.h"

#include "dialogs/ApplicationTitle.h"
#include "dialogs/ExceptionDisplay.h"
#include "dialogs/Look.h"

namespace tidemark {

TidemarkApplication::TidemarkApplication(int& argc, char** argv) : QApplication(argc, argv) {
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
