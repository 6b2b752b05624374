#include "dialogs/MessageBox.h"
#include "platform/Exceptions.h"
#include "program/TidemarkApplication.h"

#include <QStyle>
#include <QtTest>

using namespace tidemark;

namespace {

// Raises the given error from its event handler, as a window's handler might.
class FailingReceiver final : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User)
            throw EConvertError::invalidInteger("abc");
        ++handled;
        return QObject::event(event);
    }
    int handled = 0;
};

} // namespace

class TestTidemarkApplication final : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { MessageBox::resetTestHooks(); }

    void applicationIsTitledTidemarkWithTheProgramLook() {
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Tidemark"));
        QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));
        QCOMPARE(QApplication::font().pixelSize(), 11);
    }

    void errorEscapingAnEventHandlerIsShownAndTheProgramGoesOn() {
        MessageBox::setNextAnswer(QMessageBox::Ok);
        FailingReceiver receiver;
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::Type(QEvent::User + 1)));
        QCoreApplication::sendPostedEvents(&receiver);
        const auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, QStringLiteral("Tidemark"));
        QCOMPARE(shown[0].icon, QMessageBox::Critical);
        QCOMPARE(shown[0].text, QStringLiteral("'abc' is not a valid integer value."));
        QCOMPARE(receiver.handled, 1);
    }
};

int main(int argc, char** argv) {
    TidemarkApplication application(argc, argv);
    TestTidemarkApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_TidemarkApplication.moc"
