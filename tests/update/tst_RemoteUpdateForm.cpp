/*
 * Qt tests of the remote script update window, run against a scripted FTP server on the local
 * machine. init() gives each test a fresh UpdateWorld: a server offering version 2 of the table's
 * archives, a data folder with version 1, and a hive pointing at both. cleanup() drops that world,
 * resets the message box hooks and restores the working directory, which closing the window after
 * a run changes. Tests find the widgets by object name with part() and read the memo as lines,
 * checking layout, percentage text under every locale, locking during a run, cancelling stalled
 * waits, unattended runs, error boxes, help and the idle hook.
 */
#include "dialogs/Look.h"
#include "dialogs/MessageBox.h"
#include "engine/script/ScriptTable.h"
#include "platform/net/IdleHook.h"
#include "platform/net/WaitDeadline.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/QtLocales.h"
#include "tests/support/ScriptedFtpServer.h"
#include "tests/support/TestPaths.h"
#include "tests/update/UpdateTestSupport.h"
#include "update/RemoteUpdateUnit.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

using namespace tidemark;

namespace {

// The memo of a run that downloads and installs all three archives, one line per step, from the
// first wait to the end.
const QStringList updatedMemo = {"Wait...",           "Connecting to Veltrami ftp site",
                                 "Connected",         "Retrieving file information",
                                 "Getting SE3 Table", "Getting SE3 Index",
                                 "Getting SE3 Memos", "Decompressing new data",
                                 "Disconnecting",     "Done"};

// Looks up a child widget by object name and aborts the whole test program with qFatal if it is
// missing, since every check depends on these names.
template <typename Widget> Widget* part(const QWidget* window, const char* name) {
    auto* found = window->findChild<Widget*>(QLatin1String(name));
    if (found == nullptr)
        qFatal("the update window has no %s", name);
    return found;
}

QStringList memoOf(const TRemoteUpdateForm& form) {
    const QString text = part<QTextEdit>(&form, "Memo1")->toPlainText();
    // An empty memo yields no lines rather than the single empty line that split would give.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void pressKey(QWidget* window, Qt::Key key) {
    // sendEvent delivers the key straight to the widget and returns only after it was handled.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(window, &press);
}

// The update window's world: a scripted update server with version 2 of the table, a data folder
// with version 1, a program folder and the hive that points at all of them.
struct UpdateWorld {
    // The archives are made in a scratch folder and handed to the server as bytes; the listing
    // entry for SE3DAT.ZIP carries that archive's real size and ends in CRLF.
    UpdateWorld() {
        server.addDirectory("scripts");
        test::TempDir made;
        test::writeTableArchives(made.path(), test::tableFilesOfVersion("2"));
        for (const char* archive : {"SE3DAT.ZIP", "SE3IDX.ZIP", "SE3BLB.ZIP"})
            server.setFile(archive, test::readFile(made / archive));
        server.setListing("SE3DAT.ZIP",
                          test::se3DatListingEntry(test::readFile(made / "SE3DAT.ZIP").size()) +
                              "\r\n");
        for (const auto& [name, bytes] : test::tableFilesOfVersion("1"))
            test::writeFile(data / name, bytes);
    }
    // True only when each of the three files in the data folder matches that version byte for
    // byte.
    bool tablesOfVersion(const std::string& version) const {
        for (const auto& [name, bytes] : test::tableFilesOfVersion(version))
            if (test::readFile(data / name) != bytes)
                return false;
        return true;
    }

    test::TempDir data;
    test::TempDir exe;
    test::ScriptedFtpServer server;
    // Declared after data, exe and server, so their paths and the port exist when the hive is
    // built.
    test::UpdateHive hive{data.path(), exe.path(), server.port()};
};

} // namespace

class TestRemoteUpdateForm final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        look::applyApplicationLook(*qApp);
        // Kept so that cleanup can restore it, since closing the window after a run changes the
        // working directory.
        startFolder_ = QDir::currentPath();
    }
    void init() { world_ = std::make_unique<UpdateWorld>(); }
    void cleanup() {
        world_.reset();
        MessageBox::resetTestHooks();
        QDir::setCurrent(startFolder_);
    }

    void laysOutItsControlsInTheirPlaces() {
        TRemoteUpdateForm form{script_table::definition()};
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Remote Script Update"));
        QCOMPARE(form.size(), QSize(268, 143));
        // Equal minimum and maximum sizes make the window fixed; it has a minimise button but no
        // maximise button.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QVERIFY(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

        const auto* run = part<QPushButton>(&form, "JvXPButton1");
        const auto* close = part<QPushButton>(&form, "JvXPButton2");
        QCOMPARE(run->text(), QStringLiteral("Run"));
        QCOMPARE(close->text(), QStringLiteral("Close"));
        QCOMPARE(run->geometry(), QRect(55, 12, 73, 21));
        QCOMPARE(close->geometry(), QRect(139, 12, 73, 21));
        QCOMPARE(run->nextInFocusChain(), close);
        QTRY_VERIFY(run->hasFocus());

        const auto* bar = part<QProgressBar>(&form, "JvSpecialProgress1");
        QCOMPARE(bar->geometry(), QRect(0, 42, 268, 15));
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(bar->value(), 0);
        QVERIFY(bar->isTextVisible());

        const auto* memo = part<QTextEdit>(&form, "Memo1");
        QCOMPARE(memo->geometry(), QRect(0, 57, 268, 86));
        QVERIFY(memo->isReadOnly());
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // The memo cannot be reached with Tab, so focus moves only between the two buttons.
        QVERIFY(!(memo->focusPolicy() & Qt::TabFocus));
        test::saveScreenshot(&form, QStringLiteral("RemoteUpdateForm"));
    }

    // The bar's percentage is written as every other number of the program is, in Latin digits
    // with a "%" after them, whatever language the desktop has.
    void theBarShowsItsPercentageInLatinDigitsUnderEveryLocale() {
        const test::DefaultLocaleGuard guard;
        for (const QLocale& locale : test::everyQtLocale()) {
            QLocale::setDefault(locale);
            const TRemoteUpdateForm form{script_table::definition()};
            const QString text = part<QProgressBar>(&form, "JvSpecialProgress1")->text();
            QVERIFY2(text == QStringLiteral("0%"), qPrintable(locale.name() + ": " + text));
        }
    }

    void aRunUnderPersianEndsAtOneHundredPercentInLatinDigits() {
        const test::DefaultLocaleGuard guard;
        QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
        TRemoteUpdateForm form{script_table::definition()};
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The click returns only after the whole run, so the memo and bar read below show its end.
        QTest::mouseClick(part<QPushButton>(&form, "JvXPButton1"), Qt::LeftButton);
        QCOMPARE(memoOf(form), updatedMemo);
        QCOMPARE(part<QProgressBar>(&form, "JvSpecialProgress1")->text(), QStringLiteral("100%"));
    }

    void byHandTheTimerStartsNothing() {
        TRemoteUpdateForm form{script_table::definition()};
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(part<QTimer>(&form, "Timer1")->isActive());
        // Waits past the two-second tick: without AutoRun the timer stops without starting a run,
        // and the server sees no command.
        QTest::qWait(2300);
        QVERIFY(!part<QTimer>(&form, "Timer1")->isActive());
        QVERIFY(part<QPushButton>(&form, "JvXPButton1")->isEnabled());
        QVERIFY(memoOf(form).isEmpty());
        QVERIFY(world_->server.commands().empty());
    }

    void runByHandReportsEveryStepAndUnlocksTheWindow() {
        TRemoteUpdateForm form{script_table::definition()};
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The click returns only when the run has ended, so every check below sees its final
        // state.
        QTest::mouseClick(part<QPushButton>(&form, "JvXPButton1"), Qt::LeftButton);

        QCOMPARE(memoOf(form), updatedMemo);
        const QTextEdit* memo = part<QTextEdit>(&form, "Memo1");
        QCOMPARE(memo->document()->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
        QCOMPARE(part<QProgressBar>(&form, "JvSpecialProgress1")->value(), 100);
        QVERIFY(part<QPushButton>(&form, "JvXPButton1")->isEnabled());
        QVERIFY(part<QPushButton>(&form, "JvXPButton2")->isEnabled());
        QVERIFY(form.closeItemEnabled());
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QVERIFY(world_->tablesOfVersion("2"));
        test::saveScreenshot(&form, QStringLiteral("RemoteUpdateFormAfterRun"));

        // A second run finds the tables current and says so in the fifth line, right after
        // retrieving the file information.
        QTest::mouseClick(part<QPushButton>(&form, "JvXPButton1"), Qt::LeftButton);
        QCOMPARE(memoOf(form).at(4), QStringLiteral("Scripts current"));
    }

    void locksTheWindowDuringARunAndClosesOnEscOnlyAfterIt() {
        // Delays the CWD reply by 400 ms so the run is still going when the 150 ms timer fires.
        world_->server.setReplyDelay("CWD", 400);
        TRemoteUpdateForm form{script_table::definition()};
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        bool runEnabled = true;
        bool closeEnabled = true;
        bool closeItemEnabled = true;
        bool busyCursor = false;
        bool closedDuringRun = true;
        // Fires during the run's own event processing: records the controls' state, then tries
        // both the close box and Esc, neither of which may close the window while it runs.
        QTimer::singleShot(150, &form, [&] {
            runEnabled = part<QPushButton>(&form, "JvXPButton1")->isEnabled();
            closeEnabled = part<QPushButton>(&form, "JvXPButton2")->isEnabled();
            closeItemEnabled = form.closeItemEnabled();
            busyCursor = QApplication::overrideCursor() != nullptr &&
                         QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            form.close();
            pressKey(&form, Qt::Key_Escape);
            closedDuringRun = !form.isVisible();
        });
        QTest::mouseClick(part<QPushButton>(&form, "JvXPButton1"), Qt::LeftButton);

        QVERIFY(!runEnabled);
        QVERIFY(!closeEnabled);
        QVERIFY(!closeItemEnabled);
        QVERIFY(busyCursor);
        QVERIFY(!closedDuringRun);
        QCOMPARE(memoOf(form).last(), QStringLiteral("Done"));
        // Nothing closes the window after the run, yet it is hidden, so the close asked for during
        // the run took effect once the run ended.
        QVERIFY(!form.isVisible());
        QVERIFY(world_->tablesOfVersion("2"));
    }

    // Four rows: each kind of stall combined with each way of giving up.
    void withoutAReadTimeoutEscOrCloseEndsAStalledWaitAtOnce_data() {
        QTest::addColumn<QString>("stall");
        QTest::addColumn<QString>("how");
        for (const char* stall : {"no greeting", "no reply to CWD"})
            for (const char* how : {"Esc", "close box"})
                QTest::addRow("%s, %s", stall, how) << QString(stall) << QString(how);
    }

    void withoutAReadTimeoutEscOrCloseEndsAStalledWaitAtOnce() {
        QFETCH(QString, stall);
        QFETCH(QString, how);
        const std::string marker = "-rw-r--r-- 1 ftp ftp 1 Jan 01 2020 SE3DAT.ZIP";
        // A read timeout of 0 gives the waits no limit of their own, so only the user's action can
        // end them.
        world_->hive.setNetworkValue("FTPReadTimeout", "0");
        // A stored listing marker that must survive the cancelled run unchanged.
        world_->hive.setNetworkValue("FTPLastSE3", marker);
        if (stall == QLatin1String("no greeting"))
            world_->server.withholdGreeting();
        else
            world_->server.setReply("CWD", "");
        TRemoteUpdateForm form{script_table::definition()};
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        bool waiting = false;
        QElapsedTimer sinceUserActed;
        // At 300 ms the run should be stuck waiting; the clock starts at the moment the user acts.
        QTimer::singleShot(300, &form, [&] {
            waiting = form.running();
            sinceUserActed.start();
            if (how == QLatin1String("Esc"))
                pressKey(&form, Qt::Key_Escape);
            else
                form.close();
        });
        // Should the wait not end, the test gives up on it after three seconds, and an error box
        // that this may bring does not hold it either.
        const net::ScopedWaitDeadline giveUp;
        MessageBox::setNextAnswer(QMessageBox::Ok);
        QTimer::singleShot(3300, &form, [] { net::abandonWaitsAt(net::WaitClock::now()); });
        QTest::mouseClick(part<QPushButton>(&form, "JvXPButton1"), Qt::LeftButton);
        const qint64 afterUserActed = sinceUserActed.elapsed();

        QVERIFY(waiting);
        // The wait must end less than a second after the user acted.
        QVERIFY2(afterUserActed < 1000, qPrintable(QString::number(afterUserActed)));
        QVERIFY(!form.isVisible());
        QVERIFY(MessageBox::takeShown().isEmpty());
        QVERIFY(QApplication::overrideCursor() == nullptr);
        // The cancelled run changed neither the tables nor the stored marker.
        QVERIFY(world_->tablesOfVersion("1"));
        QCOMPARE(world_->hive.networkValue("FTPLastSE3"), std::optional<std::string>(marker));
        const std::vector<std::string> commands = world_->server.commands();
        if (stall == QLatin1String("no greeting"))
            QVERIFY(commands.empty());
        else
            QCOMPARE(commands.back(), std::string("CWD scripts"));
    }

    void unattendedRunsAfterTwoSecondsAndClosesItself() {
        TRemoteUpdateForm form{script_table::definition()};
        // AutoRun makes the window start a run by itself at the timer's tick.
        form.AutoRun = true;
        bool buttonsDisabled = false;
        // When the modal window comes up, records whether both buttons are already disabled; the
        // hook waits up to 10 s.
        test::onNextModal(
            [&](QWidget*) {
                buttonsDisabled = !part<QPushButton>(&form, "JvXPButton1")->isEnabled() &&
                                  !part<QPushButton>(&form, "JvXPButton2")->isEnabled();
            },
            10000);
        QElapsedTimer clock;
        clock.start();
        form.exec();
        // The run starts at the two-second tick; 1900 ms leaves room for timer slack.
        QVERIFY(clock.elapsed() >= 1900);
        QVERIFY(buttonsDisabled);
        QCOMPARE(memoOf(form), updatedMemo);
        QVERIFY(world_->tablesOfVersion("2"));
    }

    void unattendedEscBeforeTheTickClosesWithoutConnecting() {
        TRemoteUpdateForm form{script_table::definition()};
        form.AutoRun = true;
        test::onNextModal([](QWidget* modal) { pressKey(modal, Qt::Key_Escape); });
        QElapsedTimer clock;
        clock.start();
        form.exec();
        // Esc closed the window well before the tick; the extra 100 ms lets any late start reach
        // the server before it is checked.
        QVERIFY(clock.elapsed() < 1500);
        QTest::qWait(100);
        QVERIFY(world_->server.commands().empty());
        QVERIFY(memoOf(form).isEmpty());
    }

    void unattendedErrorIsShownAndTheWindowStaysOpen() {
        // Without ProxyPort the run fails on reading it as an integer before any connection, as
        // the error text shows.
        world_->hive.removeNetworkValue("ProxyPort");
        MessageBox::setNextAnswer(QMessageBox::Ok);
        TRemoteUpdateForm form{script_table::definition()};
        form.AutoRun = true;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QList<MessageBox::Shown> shown;
        // Collects shown boxes until one has come, within five seconds, while the unattended run
        // goes on in the event loop.
        QTRY_VERIFY_WITH_TIMEOUT((shown += MessageBox::takeShown()).size() == 1, 5000);
        QCOMPARE(shown.front().text, QStringLiteral("'' is not a valid integer value."));
        QTest::qWait(50);
        QVERIFY(form.isVisible());
        // Only the first memo line was written before the error.
        QCOMPARE(memoOf(form), QStringList{"Wait..."});
        QVERIFY(world_->server.commands().empty());
    }

    void anErrorBeforeConnectingIsShownAndTheWindowIsUsableAgain() {
        // A non-numeric FTP port fails the same integer conversion, here in a run started by hand.
        world_->hive.setNetworkValue("FTPPort", "twenty-one");
        MessageBox::setNextAnswer(QMessageBox::Ok);
        TRemoteUpdateForm form{script_table::definition()};
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(part<QPushButton>(&form, "JvXPButton1"), Qt::LeftButton);
        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.front().text, QStringLiteral("'twenty-one' is not a valid integer value."));
        QCOMPARE(shown.front().icon, QMessageBox::Critical);
        QCOMPARE(memoOf(form), QStringList{"Wait..."});
        QVERIFY(part<QPushButton>(&form, "JvXPButton1")->isEnabled());
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void aBrokenArchiveShowsAWarningAndKeepsTheTables() {
        test::TempDir made;
        // The index archive carries version 2's bytes with one of them changed, so its checksum
        // fails during extraction.
        test::writeZipWithBadChecksum(made / "SE3IDX.ZIP", "SE3.IDX",
                                      test::tableFilesOfVersion("2")["SE3.IDX"]);
        world_->server.setFile("SE3IDX.ZIP", test::readFile(made / "SE3IDX.ZIP"));
        MessageBox::setNextAnswer(QMessageBox::Ok);
        TRemoteUpdateForm form{script_table::definition()};
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(part<QPushButton>(&form, "JvXPButton1"), Qt::LeftButton);
        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.front().icon, QMessageBox::Warning);
        QVERIFY(shown.front().text.contains(QStringLiteral("SE3.IDX")));
        // The memo repeats the warning's text after its failure prefix.
        QVERIFY(
            memoOf(form).contains(QStringLiteral("Decompressing FAILED ") + shown.front().text));
        // A failed extraction keeps version 1 in place and stores no listing marker.
        QVERIFY(world_->tablesOfVersion("1"));
        QVERIFY(!world_->hive.networkValue("FTPLastSE3"));
    }

    // Closing without a run leaves the working directory alone; closing after a run moves it to
    // the program folder named in the hive.
    void closingChangesToTheProgramFolderOfTheLastRun() {
        {
            TRemoteUpdateForm form{script_table::definition()};
            form.show();
            QTest::mouseClick(part<QPushButton>(&form, "JvXPButton2"), Qt::LeftButton);
            QVERIFY(!form.isVisible());
            QCOMPARE(QDir::currentPath(), startFolder_);
        }
        TRemoteUpdateForm form{script_table::definition()};
        form.show();
        QTest::mouseClick(part<QPushButton>(&form, "JvXPButton1"), Qt::LeftButton);
        // The run itself keeps the working directory; only the close afterwards changes it.
        QCOMPARE(QDir::currentPath(), startFolder_);
        pressKey(&form, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        QCOMPARE(std::filesystem::current_path(), world_->exe.path());
    }

    // F1 emits helpRequested with the help file's name and context 680.
    void f1AsksForHelpContext680OfVeltramiHlp() {
        TRemoteUpdateForm form{script_table::definition()};
        QSignalSpy help(&form, &TRemoteUpdateForm::helpRequested);
        form.show();
        pressKey(&form, Qt::Key_F1);
        QCOMPARE(help.size(), 1);
        QCOMPARE(help.front().at(0).toString(), QStringLiteral("VELTRAMI.HLP"));
        QCOMPARE(help.front().at(1).toInt(), 680);
    }

    void theAntiFreezeServesOnlyWhileTheWindowExists() {
        int mainWindowHookCalls = 0;
        // A hook standing for the main window's: while the form exists its own hook serves
        // instead, and once it is destroyed the earlier hook serves again.
        net::ScopedIdleHook mainWindowHook([&] { ++mainWindowHookCalls; });
        {
            TRemoteUpdateForm form{script_table::definition()};
            net::runIdleHook();
            QCOMPARE(mainWindowHookCalls, 0);
        }
        net::runIdleHook();
        QCOMPARE(mainWindowHookCalls, 1);
    }

private:
    QString startFolder_;
    std::unique_ptr<UpdateWorld> world_;
};

QTEST_MAIN(TestRemoteUpdateForm)
#include "tst_RemoteUpdateForm.moc"
