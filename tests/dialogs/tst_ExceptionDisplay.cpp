/*
 * Checks how an error message reaches the user. It covers the text exceptionDisplayText makes of a
 * message, the critical box that showException captions with the application title, and
 * runShowingErrors, which shows an error thrown by the code it runs and then returns. Most tests
 * answer the box through MessageBox's test hooks: setNextAnswer queues an answer and takeShown
 * reads what was shown. cleanup() resets these hooks between tests. The last test instead lets the
 * real box appear and closes it from onNextModal.
 */
#include "dialogs/ExceptionDisplay.h"
#include "dialogs/Look.h"
#include "dialogs/MessageBox.h"
#include "platform/Exceptions.h"
#include "tests/support/GuiTestSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QtTest>

using namespace tidemark;

class TestExceptionDisplay final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { look::applyApplicationLook(*qApp); }
    void cleanup() { MessageBox::resetTestHooks(); }

    // A full stop is added only when the last byte sorts after '.'. '/' just after it gets one,
    // while '-' just before it, a space, a line break, ')' and a quote do not. Digits and letters
    // also get one, and so does the last byte of the UTF-8 encoding of ü, which sorts after '.'
    // when taken as unsigned. A message already ending in '.' and an empty message stay as they
    // are.
    void appendsFullStopOnlyAfterCharactersSortingAfterIt_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("letter") << QByteArray("Range check error")
                                << QByteArray("Range check error.");
        QTest::newRow("quoted name") << QByteArray("Failed to set data for 'ExeFolder'")
                                     << QByteArray("Failed to set data for 'ExeFolder'");
        QTest::newRow("parenthesis") << QByteArray("List index out of bounds (3)")
                                     << QByteArray("List index out of bounds (3)");
        QTest::newRow("full stop") << QByteArray("Done.") << QByteArray("Done.");
        QTest::newRow("digit") << QByteArray("Socket Error # 10061")
                               << QByteArray("Socket Error # 10061.");
        QTest::newRow("slash, just after") << QByteArray("http://a/") << QByteArray("http://a/.");
        QTest::newRow("hyphen, just before") << QByteArray("a-") << QByteArray("a-");
        QTest::newRow("blank") << QByteArray("trailing ") << QByteArray("trailing ");
        QTest::newRow("line break") << QByteArray("two\nlines\n") << QByteArray("two\nlines\n");
        QTest::newRow("non-ASCII letter")
            << QByteArray("Fehler \xC3\xBC") << QByteArray("Fehler \xC3\xBC.");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void appendsFullStopOnlyAfterCharactersSortingAfterIt() {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, shown);
        // The message goes through std::string both ways, so the non-ASCII row compares raw UTF-8
        // bytes.
        QCOMPARE(QByteArray::fromStdString(exceptionDisplayText(message.toStdString())), shown);
    }

    void showsErrorBoxCaptionedWithTheApplicationTitle() {
        MessageBox::setNextAnswer(QMessageBox::Ok);
        // ERangeError's message ends in a letter, so it gains a full stop on display.
        showException(ERangeError());
        const auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QMessageBox::Critical);
        QCOMPARE(shown[0].title, QStringLiteral("Tidemark"));
        QCOMPARE(shown[0].text, QStringLiteral("Range check error."));
        QCOMPARE(shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void handlerErrorIsShownAndTheProgramGoesOn() {
        MessageBox::setNextAnswer(QMessageBox::Ok);
        bool after = false;
        runShowingErrors([] { throw ERegistryException::failedToSetData("Name"); });
        // after is reached only if runShowingErrors returns normally, which shows the thrown error
        // was caught and shown rather than passed on. The message ends in a quote, so no full stop
        // is added.
        after = true;
        const auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("Failed to set data for 'Name'"));
        QVERIFY(after);
    }

    void handlerWithoutErrorShowsNothing() {
        bool ran = false;
        runShowingErrors([&ran] { ran = true; });
        QVERIFY(ran);
        // An empty record means no box was shown.
        QVERIFY(MessageBox::takeShown().isEmpty());
    }

    void realBoxShowsTheMessageAsPlainTextAndClosesWithOk() {
        const QString markup = QStringLiteral("<b>not bold</b> from a server");
        QString seenText;
        test::onNextModal([&seenText](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box != nullptr);
            seenText = box->text();
            // The box shows its text as plain text, so the markup appears literally and cannot
            // format the message.
            QCOMPARE(box->textFormat(), Qt::PlainText);
            QCOMPARE(box->windowTitle(), QStringLiteral("Tidemark"));
            QCOMPARE(box->icon(), QMessageBox::Critical);
            QVERIFY(!test::saveScreenshot(box, QStringLiteral("ExceptionDisplay")).isEmpty());
            box->button(QMessageBox::Ok)->click();
        });
        showExceptionMessage(markup.toStdString());
        // The full stop is added because the message ends in the letter r.
        QCOMPARE(seenText, markup + QStringLiteral("."));
        // Clicking OK ended the box, so no modal widget remains.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }
};

QTEST_MAIN(TestExceptionDisplay)
#include "tst_ExceptionDisplay.moc"
