#include "dialogs/MessageBox.h"
#include "platform/Exceptions.h"
#include "program/TidemarkApplication.h"
#include "tests/support/ProcessLocale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>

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

// The locale the application starts under, as a German desktop sets it; empty when this machine
// lacks it.
const char* germanLocale() {
    static const char* const name = [] {
        const char* wanted = "de_DE.UTF-8";
        const bool present = std::setlocale(LC_ALL, wanted) != nullptr;
        std::setlocale(LC_ALL, "C");
        return present ? wanted : "";
    }();
    return name;
}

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

    // Qt takes the whole locale from the environment when the application is made; numbers that
    // the C library prints or reads must keep their decimal point all the same.
    void numbersKeepTheCLocaleUnderAGermanDesktop() {
        if (*germanLocale() == '\0') {
            const char* why =
                "the locale de_DE.UTF-8 is not installed (tools/run-tests.sh makes it)";
            if (test::missingLocaleFails())
                QFAIL(why);
            QSKIP(why);
        }
        QCOMPARE(QByteArray(std::setlocale(LC_TIME, nullptr)), QByteArray(germanLocale()));
        QCOMPARE(QByteArray(std::setlocale(LC_NUMERIC, nullptr)), QByteArray("C"));
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 0.7);
        QCOMPARE(QByteArray(text), QByteArray("0.7"));
        QCOMPARE(std::strtod("0.7", nullptr), 0.7);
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
    if (*germanLocale() != '\0')
        qputenv("LC_ALL", germanLocale());
    TidemarkApplication application(argc, argv);
    TestTidemarkApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_TidemarkApplication.moc"
