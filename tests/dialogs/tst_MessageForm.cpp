/*
 * Drives TMessageForm and ShowMessageDialog through button layouts, keyboard answers, the
 * do-not-show checkbox, scrolling and links. Helpers find child widgets by object name, build and
 * show a form from a button kind, message and value name, and write a temporary registry hive to
 * see what the checkbox stores. initTestCase applies the application look and installs the link
 * recorder once; init empties the opened list before each test. cleanup resets both TMessageForm's
 * and MessageBox's test hooks, so queued answers and recorded requests never leak into the next
 * test.
 */
#include "dialogs/HtmlStaticText.h"
#include "dialogs/LinkOpener.h"
#include "dialogs/Look.h"
#include "dialogs/MessageBox.h"
#include "dialogs/MessageUnit2.h"
#include "platform/registry/Registry.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestPaths.h"

#include <memory>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using namespace tidemark;

namespace {

const QString kFirstRunMessage = QStringLiteral(
    "<P align=\"center\">Tidemark will need search engine scripts to continue.<BR>These scripts "
    "are frequently updated to adjust to changes in specific search engines.<BR>If you have "
    "questions regarding security, contact <a href=\"mailto:support@veltrami.com\">Support</a>"
    "<BR>Click \"OK\" to continue.</P>");

// Buttons are numbered 1 to 3. Callers dereference the result unchecked, so the form must create
// all three even when fewer are shown.
QPushButton* button(const QWidget* form, int number) {
    return form->findChild<QPushButton*>(QStringLiteral("JvXPButton%1").arg(number));
}

QCheckBox* checkBox(const QWidget* form) {
    return form->findChild<QCheckBox*>(QStringLiteral("JvXPCheckbox1"));
}

HtmlStaticText* textPanel(const QWidget* form) {
    return form->findChild<HtmlStaticText*>(QStringLiteral("HTMLStaticText1"));
}

// The code a button answers with is carried in its dynamic "Tag" property.
int codeOf(const QPushButton* pushButton) {
    return pushButton->property("Tag").toInt();
}

// Every setting is applied before show(), so the shown state the tests inspect reflects all of
// them. qFatal stops the run if the window never appears, since every geometry check after it
// would be meaningless.
std::unique_ptr<TMessageForm> shownForm(int kind, const QString& message = QStringLiteral("Hi"),
                                        const QString& valueName = {}) {
    auto form = std::make_unique<TMessageForm>();
    form->setButtonKind(kind);
    form->setCaption(QStringLiteral("Warning"));
    form->setMessage(message);
    form->setValueName(valueName);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qFatal("the message dialog did not show");
    return form;
}

// A hive holding the do-not-show key (with one value of another message) or lacking it.
std::filesystem::path writeHive(const test::TempDir& folder, bool withShowKey) {
    // With the key, the file holds MsgShow with one unrelated value, "Other", so tests can prove a
    // write leaves it alone. Without it, only a different key exists, so MsgShow is missing.
    const auto path = folder / "hklm.reg";
    test::writeFile(path, withShowKey ? "REGEDIT4\n\n[Software\\Veltrami\\MsgShow]\n"
                                        "\"Other\"=\"false\"\n"
                                      : "REGEDIT4\n\n[Software\\Veltrami\\Network]\n");
    return path;
}

// Sentinels in angle brackets can never be confused with the stored strings "true" or "false".
std::string storedChoice(const std::filesystem::path& hive, const char* valueName) {
    Registry registry(hive);
    if (!registry.OpenKey("Software\\Veltrami\\MsgShow"))
        return "<no key>";
    return registry.ValueExists(valueName) ? registry.ReadString(valueName) : "<no value>";
}

// Used to prove a dialog was destroyed, or never created, after ShowMessageDialog returns.
bool anyMessageFormOpen() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<TMessageForm*>(window) != nullptr)
            return true;
    return false;
}

} // namespace

class TestMessageForm final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        look::applyApplicationLook(*qApp);
        LinkOpener::setTestRecorder([this](const QUrl& url) { opened_.append(url.toString()); });
    }
    void init() { opened_.clear(); }
    void cleanup() {
        TMessageForm::resetTestHooks();
        MessageBox::resetTestHooks();
    }

    // "codes" are the tags of buttons 1 to 3, "lefts" their x positions and "answers" the result()
    // after clicking each. Tags differ from answers: Cancel carries 5 in every kind yet answers 2,
    // and OK carries 6 yet answers 1. Neighbouring visible buttons sit 78 pixels apart: 73 of
    // width plus a 5 pixel gap.
    void buttonKindsSetCaptionsCodesAndPlaces_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QList<int>>("lefts");
        QTest::addColumn<QList<int>>("answers");
        QTest::newRow("0 OK") << 0 << QStringList{"OK"} << QList<int>{6, -1, -1} << QList<int>{92}
                              << QList<int>{1};
        QTest::newRow("1 OK Cancel") << 1 << QStringList{"OK", "Cancel"} << QList<int>{6, 5, -1}
                                     << QList<int>{50, 128} << QList<int>{1, 2};
        QTest::newRow("2 Abort Retry Ignore")
            << 2 << QStringList{"Abort", "Retry", "Ignore"} << QList<int>{0, 1, 2}
            << QList<int>{14, 92, 170} << QList<int>{3, 4, 5};
        QTest::newRow("3 Yes No Cancel")
            << 3 << QStringList{"Yes", "No", "Cancel"} << QList<int>{3, 4, 5}
            << QList<int>{14, 92, 170} << QList<int>{6, 7, 2};
        QTest::newRow("4 Yes No") << 4 << QStringList{"Yes", "No"} << QList<int>{3, 4, -1}
                                  << QList<int>{50, 128} << QList<int>{6, 7};
        QTest::newRow("5 Retry Cancel")
            << 5 << QStringList{"Retry", "Cancel"} << QList<int>{1, 5, -1} << QList<int>{50, 128}
            << QList<int>{4, 2};
    }
    void buttonKindsSetCaptionsCodesAndPlaces() {
        QFETCH(int, kind);
        QFETCH(QStringList, captions);
        QFETCH(QList<int>, codes);
        QFETCH(QList<int>, lefts);
        QFETCH(QList<int>, answers);
        const auto form = shownForm(kind);
        // Hidden buttons are checked too: they keep the 73x21 size and still carry a tag.
        for (int number = 1; number <= 3; ++number) {
            const QPushButton* shown = button(form.get(), number);
            const bool visible = number <= captions.size();
            QCOMPARE(shown->isVisible(), visible);
            QCOMPARE(codeOf(shown), codes[number - 1]);
            QCOMPARE(shown->size(), QSize(73, 21));
            if (visible) {
                QCOMPARE(shown->text(), captions[number - 1]);
                QCOMPARE(shown->x(), lefts[number - 1]);
            }
        }
        QCOMPARE(form->focusWidget(), button(form.get(), 1));
        QVERIFY(!test::saveScreenshot(form.get(), QStringLiteral("MessageForm_kind%1").arg(kind))
                     .isEmpty());

        // Each click closes its dialog, so every button gets a freshly shown form.
        for (int number = 1; number <= answers.size(); ++number) {
            const auto clicked = shownForm(kind);
            QTest::mouseClick(button(clicked.get(), number), Qt::LeftButton);
            QVERIFY(!clicked->isVisible());
            QCOMPARE(clicked->result(), answers[number - 1]);
        }
        // Escape answers 2 in every kind, even in kinds with no Cancel button such as OK or
        // Yes/No.
        const auto escaped = shownForm(kind);
        QTest::keyClick(escaped.get(), Qt::Key_Escape);
        QVERIFY(!escaped->isVisible());
        QCOMPARE(escaped->result(), 2);
    }

    void escAnswersCancelWhereverTheFocusIs() {
        const auto form = shownForm(mbYesNo);
        // The key goes to the second button rather than the form, so Escape works from any focused
        // child.
        QTest::keyClick(button(form.get(), 2), Qt::Key_Escape);
        QVERIFY(!form->isVisible());
        QCOMPARE(form->result(), mrCancel);
    }

    void enterPressesTheFocusedButton() {
        const auto form = shownForm(mbYesNo);
        QTest::keyClick(button(form.get(), 1), Qt::Key_Return);
        QCOMPARE(form->result(), mrYes);
    }

    void hiddenButtonKeepsItsCaptionAndLosesItsCode() {
        // Switching from three buttons to one hides button 2 without touching its caption. The
        // unused button 3 gets kHiddenButtonCode as its tag.
        auto form = shownForm(mbAbortRetryIgnore);
        form->hide();
        form->setButtonKind(mbOK);
        form->show();
        QVERIFY(!button(form.get(), 2)->isVisible());
        QCOMPARE(button(form.get(), 2)->text(), QStringLiteral("Retry"));
        QCOMPARE(codeOf(button(form.get(), 3)), kHiddenButtonCode);
    }

    void windowIsAFixedDialogOnTopWithoutCloseBox() {
        const auto form = shownForm(mbOK);
        QCOMPARE(form->windowTitle(), QStringLiteral("Warning"));
        QCOMPARE(form->width(), 257);
        const Qt::WindowFlags flags = form->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
        // Equal minimum and maximum sizes make the window impossible to resize.
        QCOMPARE(form->minimumSize(), form->maximumSize());
    }

    void checkBoxShowsOnlyWithValueName_data() {
        QTest::addColumn<QString>("valueName");
        QTest::addColumn<bool>("checkBoxShown");
        QTest::addColumn<int>("height");
        // The checkbox row adds 20 pixels: 110 without it, 130 with it.
        QTest::newRow("no value name") << QString() << false << 110;
        QTest::newRow("value name") << QStringLiteral("FirstRun") << true << 130;
    }
    void checkBoxShowsOnlyWithValueName() {
        QFETCH(QString, valueName);
        QFETCH(bool, checkBoxShown);
        QFETCH(int, height);
        const auto form = shownForm(mbOKCancel, kFirstRunMessage, valueName);
        const QCheckBox* box = checkBox(form.get());
        QCOMPARE(form->height(), height);
        QCOMPARE(box->isVisible(), checkBoxShown);
        QCOMPARE(box->text(), QStringLiteral("Do not again show this message "));
        // The checkbox keeps its place at (40, 85) whether or not it is shown.
        QCOMPARE(box->pos(), QPoint(40, 85));
        QVERIFY(!box->isChecked());
        // The box must be at least as wide as its size hint, so the caption is not clipped in the
        // applied font.
        QVERIFY(box->width() >= box->sizeHint().width());
        const QPushButton* ok = button(form.get(), 1);
        // The OK button must start below the text panel, below the checkbox when it shows, and end
        // inside the form.
        QVERIFY(ok->y() >= textPanel(form.get())->geometry().bottom());
        if (checkBoxShown)
            QVERIFY(ok->y() > box->geometry().bottom());
        QVERIFY(ok->geometry().bottom() < form->height());
        QVERIFY(!test::saveScreenshot(form.get(), checkBoxShown
                                                      ? QStringLiteral("MessageForm_checkbox")
                                                      : QStringLiteral("MessageForm_firstrun"))
                     .isEmpty());
    }

    void checkBoxStartsUntickedAtEveryShow() {
        auto form = shownForm(mbOK, QStringLiteral("Hi"), QStringLiteral("Name"));
        // Ticking and then showing again proves the tick is cleared at every show, not only when
        // the form is created.
        checkBox(form.get())->setChecked(true);
        form->hide();
        form->show();
        QVERIFY(!checkBox(form.get())->isChecked());
    }

    // The stored value is the inverse of the tick: the first click ticks and stores "false", the
    // second unticks and stores "true". Neither click touches "Other", raises a message box or
    // closes the dialog.
    void checkBoxStoresTheChoiceOnEveryClick() {
        const test::TempDir folder;
        const auto hive = writeHive(folder, true);
        const test::ScopedHive scopedHive(hive.string());
        const auto form = shownForm(mbOK, QStringLiteral("Hi"), QStringLiteral("FirstRun"));
        QCOMPARE(storedChoice(hive, "FirstRun"), std::string("<no value>"));
        QTest::mouseClick(checkBox(form.get()), Qt::LeftButton);
        QCOMPARE(storedChoice(hive, "FirstRun"), std::string("false"));
        QTest::mouseClick(checkBox(form.get()), Qt::LeftButton);
        QCOMPARE(storedChoice(hive, "FirstRun"), std::string("true"));
        QCOMPARE(storedChoice(hive, "Other"), std::string("false"));
        QVERIFY(MessageBox::takeShown().isEmpty());
        QVERIFY(form->isVisible());
    }

    void layoutUnticksWithoutStoring() {
        const test::TempDir folder;
        const auto hive = writeHive(folder, true);
        const test::ScopedHive scopedHive(hive.string());
        const auto form = shownForm(mbOK, QStringLiteral("Hi"), QStringLiteral("FirstRun"));
        checkBox(form.get())->setChecked(true);
        // A tick cleared by LayoutButtons is not a user's choice, so nothing is written and the
        // value stays absent.
        form->LayoutButtons();
        QVERIFY(!checkBox(form.get())->isChecked());
        QCOMPARE(storedChoice(hive, "FirstRun"), std::string("<no value>"));
    }

    void missingKeyIsShownAsRegistryErrorAndTheDialogStaysOpen() {
        const test::TempDir folder;
        const auto hive = writeHive(folder, false);
        const test::ScopedHive scopedHive(hive.string());
        const std::string before = test::readFile(hive);
        const auto form = shownForm(mbOKCancel, QStringLiteral("Hi"), QStringLiteral("FirstRun"));
        // Queues Ok as the answer to the error box that the failed write raises.
        MessageBox::setNextAnswer(QMessageBox::Ok);
        QTest::mouseClick(checkBox(form.get()), Qt::LeftButton);
        const auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, QStringLiteral("Tidemark"));
        QCOMPARE(shown[0].icon, QMessageBox::Critical);
        QCOMPARE(shown[0].text, QStringLiteral("Failed to set data for 'FirstRun'"));
        QVERIFY(form->isVisible());
        // The failed write must leave the hive file byte for byte as it was.
        QCOMPARE(test::readFile(hive), before);
    }

    void longMessageScrollsAndEveryShowStartsAtTheTop() {
        // Twenty lines overflow the text panel, so its vertical scroll bar appears with a maximum
        // above 0.
        QString message = QStringLiteral("<P align=\"center\">");
        for (int line = 1; line <= 20; ++line)
            message += QStringLiteral("Line %1<BR>").arg(line);
        message += QStringLiteral("</P>");
        auto form = shownForm(mbOK, message);
        QScrollBar* scroll = textPanel(form.get())->verticalScrollBar();
        QVERIFY(scroll->isVisible());
        QVERIFY(scroll->maximum() > 0);
        scroll->setValue(scroll->maximum());
        QVERIFY(
            !test::saveScreenshot(form.get(), QStringLiteral("MessageForm_scrolled")).isEmpty());
        form->hide();
        // Hiding and showing again must bring the scroll position back to 0.
        form->show();
        QCOMPARE(scroll->value(), 0);
    }

    void shortMessageHasNoScrollBar() {
        const auto form = shownForm(mbOK, QStringLiteral("<P align=\"center\">Short.</P>"));
        QVERIFY(!textPanel(form.get())->verticalScrollBar()->isVisible());
    }

    void mailLinkOpensTheMailProgramAndTheDialogStaysOpen() {
        const auto form = shownForm(mbOK, QStringLiteral("<P align=\"center\"><a "
                                                         "href=\"mailto:support@veltrami.com\">"
                                                         "Write to support</a></P>"));
        QLabel* text = textPanel(form.get())->textLabel();
        // clickLinkIn reports success only once the predicate holds, here once the opener has
        // recorded a URL.
        QVERIFY(test::clickLinkIn(text, [this] { return !opened_.isEmpty(); }));
        QCOMPARE(opened_, QStringList{QStringLiteral("mailto:support@veltrami.com")});
        QVERIFY(form->isVisible());
    }

    void linkWithoutSchemeOpensNothing() {
        const auto form =
            shownForm(mbOK, QStringLiteral("<P align=\"center\"><a href=\"www.veltrami.com\">"
                                           "Home page</a></P>"));
        QLabel* text = textPanel(form.get())->textLabel();
        // A target with no scheme is refused by the opener, so nothing is recorded and clickLinkIn
        // fails.
        QVERIFY(!test::clickLinkIn(text, [this] { return !opened_.isEmpty(); }));
        QVERIFY(form->isVisible());
    }

    // With show set to false, ShowMessageDialog returns mrNone without creating a form or
    // recording the request.
    void showFalseAnswersNoneAndShowsNothing() {
        MessageRequest request;
        request.show = false;
        request.message = QStringLiteral("never seen");
        QCOMPARE(ShowMessageDialog(request), mrNone);
        QVERIFY(!anyMessageFormOpen());
        QVERIFY(TMessageForm::takeShownRequests().isEmpty());
    }

    void showMessageDialogAnswersTheButtonAndDestroysTheForm() {
        QString caption;
        // The callback runs against the next modal window; clicking its second button, Cancel,
        // must make ShowMessageDialog return mrCancel.
        test::onNextModal([&caption](QWidget* modal) {
            caption = modal->windowTitle();
            QTest::mouseClick(button(modal, 2), Qt::LeftButton);
        });
        MessageRequest request;
        request.buttonKind = mbOKCancel;
        request.caption = QStringLiteral("Warning");
        request.message = kFirstRunMessage;
        QCOMPARE(ShowMessageDialog(request), mrCancel);
        QCOMPARE(caption, QStringLiteral("Warning"));
        // Flushing deferred deletes lets the deleted form actually disappear before the top-level
        // widgets are scanned.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!anyMessageFormOpen());
    }

    void testAnswerIsGivenWithoutAWindow() {
        // One queued answer per call: each ShowMessageDialog consumes one answer in order, opens
        // no window and records its request.
        TMessageForm::setNextAnswer(mrOk);
        TMessageForm::setNextAnswer(mrOk);
        MessageRequest first;
        first.buttonKind = mbOKCancel;
        first.caption = QStringLiteral("Warning");
        MessageRequest second;
        second.caption = QStringLiteral("Script File Warning");
        QCOMPARE(ShowMessageDialog(first), mrOk);
        QCOMPARE(ShowMessageDialog(second), mrOk);
        const auto shown = TMessageForm::takeShownRequests();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].buttonKind, int(mbOKCancel));
        QCOMPARE(shown[1].caption, QStringLiteral("Script File Warning"));
        QVERIFY(!anyMessageFormOpen());
    }

private:
    QStringList opened_;
};

QTEST_MAIN(TestMessageForm)
#include "tst_MessageForm.moc"
