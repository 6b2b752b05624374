// The main window driven as a user drives it, on the offscreen platform: start-up with its script
// table check, the engine list and its filter, the inputs and the Go rule, polls against the demo
// search engine, Stop, the keys, and closing the window while a poll waits on the network.
#include "dialogs/FileDialog.h"
#include "dialogs/HelpViewer.h"
#include "dialogs/LinkOpener.h"
#include "dialogs/MessageBox.h"
#include "dialogs/MessageUnit2.h"
#include "engine/pages/HitTest.h"
#include "engine/results/ResultRow.h"
#include "engine/results/ResultsModel.h"
#include "engine/script/ScriptTable.h"
#include "grid/ResultsGrid.h"
#include "mainwindow/DepthSpinEdit.h"
#include "mainwindow/HistoryComboBox.h"
#include "mainwindow/TidemarkUnit.h"
#include "platform/registry/Registry.h"
#include "program/TidemarkApplication.h"
#include "tests/mainwindow/MainWindowFixtures.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/PyFtpServer.h"
#include "tools/demoengine/DemoServer.h"
#include "tools/demoengine/DemoSetup.h"
#include "tools/demoengine/DemoSite.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QtTest>

using namespace tidemark;
using namespace tidemark::test;

namespace {

// Mixed case and out of order, so the list is expected sorted without regard to case as alpha,
// Beta, Gamma. There are two countries, one holding a quote, and Beta's home page has no scheme.
const std::vector<Installation::Engine> smallEngines = {
    {"Gamma", "Demo North", "http://gamma.example/", "Gamma's notes"},
    {"alpha", "Demo North", "http://alpha.example/", "Alpha's notes"},
    {"Beta", "Say \"Hi\"", "beta.example", "Beta's notes"},
};

const QString missingScriptsMessage = QStringLiteral(
    "The search engine scripts are missing. Click \"Update Scripts...\" to download them.");

QStringList listed(const QListWidget* list) {
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->text();
    return names;
}

QStringList comboEntries(const QComboBox* box) {
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    return entries;
}

// A start-up download that does not end closes its window, so the test fails instead of hanging.
void closeModalWindowsAfter(int timeoutMs) {
    onNextModal([](QWidget*) {}, timeoutMs);
}

// The box takes the focus first, so the key clicks arrive as typing would.
void type(QWidget* box, const QString& text) {
    box->setFocus();
    QTest::keyClicks(box, text);
}

// Fills the results with one row, as an opened results file would.
bool addResultRow(TTidemarkForm& form) {
    return addResults(form, [](ResultsModel& results) {
        AppendResultRow(results, ResultRowValues{3, 1, "abc.test", "blue", "http://find.test/",
                                                 "Finder", "http://find.test/"});
    });
}

bool resultsCommandsEnabled(const MainWindowControls& ui) {
    // All six commands that need results, checked together.
    return ui.ClearResults2->isEnabled() && ui.Save2->isEnabled() && ui.Print2->isEnabled() &&
           ui.PageSetup2->isEnabled() && ui.Preview2->isEnabled() && ui.Export2->isEnabled();
}

// Each demo engine's first page comes late, so a run lasts long enough to be watched.
void slowDownEveryEngine(demo::DemoSite& site) {
    // Each of the five demo engines gets one Slow failure, at 150 ms.
    site.setSlowMillis(150);
    for (const char* engine : {"aurora", "borealis", "cirrus", "dune", "estuary"})
        site.scheduleFailures(engine, {demo::FailureKind::Slow});
}

// The demo search engine with its five engines, and a main window over their scripts.
class DemoWindow final {
public:
    // server is built on site, which is declared first; members start in declaration order, so
    // that order must stay.
    DemoWindow() : server(site) {
        // The table points its engines at the running server, and it is built before the window
        // reads it at start-up.
        installation.buildDemoTable(server.baseUrl());
        form = showMainWindow();
        ui = std::make_unique<MainWindowControls>(*form);
    }

    // Every engine selected, the term "blue widgets", `url` and `depth` as typed.
    void fillInputs(const QString& url, const QString& depth) const {
        ui->ListBox1->selectAll();
        ui->LUCombo1->setEditText(QStringLiteral("blue widgets"));
        ui->LUCombo2->setEditText(url);
        ui->AdvSpinEdit1->setText(depth);
    }

    demo::DemoSite site;
    demo::DemoServer server;
    Installation installation;
    std::unique_ptr<TTidemarkForm> form;
    // Made after the window is shown, from the controls the window holds.
    std::unique_ptr<MainWindowControls> ui;
};

// Counts rows after the header whose first cell is not empty, so the empty row left behind by
// Clear is not counted.
int resultRows(TTidemarkForm& form) {
    const ResultsModel& results = shownResults(form);
    int rows = 0;
    for (int row = 1; row < results.rowCount(); ++row)
        rows += results.cell(0, row).empty() ? 0 : 1;
    return rows;
}

} // namespace

class TestTidemarkForm final : public QObject {
    Q_OBJECT

private slots:
    void init() {
        MessageBox::resetTestHooks();
        TMessageForm::resetTestHooks();
    }

    void cleanup() {
        QCOMPARE(TMessageForm::takeShownRequests().size(), 0);
        QCOMPARE(MessageBox::takeShown().size(), 0);
        LinkOpener::setTestRecorder({});
    }

    void firstStartOffersTheDownloadFetchesTheScriptsAndListsTheEngines() {
        TempDir server;
        {
            // The table is built in a scratch folder and only its archives go to the FTP root; the
            // scratch folder goes when the block ends.
            TempDir built;
            demo::buildDemoScriptTable(binaryDir() / "tools/tidemark-tablebuilder",
                                       sourceDir() / "tools/demo/se3-demo.json",
                                       "http://127.0.0.1:9", built.path(),
                                       HiveOptions().tablePassword);
            writeScriptArchives(built.path(), server / "scripts");
        }
        PyFtpServer ftp(server.path());
        Installation installation(HiveOptions{.ftpPort = ftp.port()});
        // OK answers the start-up download question.
        TMessageForm::setNextAnswer(mrOk);
        closeModalWindowsAfter(20000);
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        const auto asked = TMessageForm::takeShownRequests();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].caption, QStringLiteral("Warning"));
        QCOMPARE(asked[0].buttonKind, static_cast<int>(mbOKCancel));
        QVERIFY(asked[0].message.startsWith(
            QStringLiteral("<P align=\"center\">Tidemark will need search engine scripts")));
        QVERIFY(asked[0].message.contains(QStringLiteral("\">Support</a><BR>Click \"OK\" to "
                                                         "continue.</P>")));
        // The start was accepted, the table file now exists in the data folder, and the list shows
        // the demo's five engines.
        QVERIFY(form->startUpAccepted());
        QVERIFY(std::filesystem::exists(installation.data() / "SE3.DAT"));
        QCOMPARE(ui.ListBox1->count(), 5);
        QCOMPARE(ui.ListBox1->item(0)->text(), QStringLiteral("Aurora Search (demo)"));
    }

    // A user who updates twice in one session: closing the update window moves the program into
    // its own folder, and the second update reaches the server as the first did and installs the
    // scripts published since.
    void updateScriptsTwiceInOneSessionInstallsWhatTheServerPublishedEachTime() {
        TempDir server;
        PyFtpServer ftp(server.path());
        Installation installation(HiveOptions{.ftpPort = ftp.port()});
        installation.writeEngines(smallEngines);
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        // The window starts from the three small engines, not from the server's scripts.
        QCOMPARE(listed(ui.ListBox1), QStringList({"alpha", "Beta", "Gamma"}));

        // The server lists each archive with its date, and the update compares that listing line
        // with the one it stored: a new set of scripts is published on a day of its own.
        const auto publish = [&](const std::function<void(const std::filesystem::path&)>& build,
                                 int daysAgo) {
            TempDir built;
            build(built.path());
            writeScriptArchives(built.path(), server / "scripts");
            // The first publication is dated two days back and the second one day back, so the two
            // listing lines differ.
            const auto day = std::chrono::file_clock::now() - std::chrono::days(daysAgo);
            for (const auto& archive : std::filesystem::directory_iterator(server / "scripts"))
                std::filesystem::last_write_time(archive.path(), day);
        };
        // The update window is modal, so its handler runs inside the click on Update Scripts: it
        // clicks the window's button, keeps the log it wrote and closes the window.
        const auto updateScripts = [&] {
            QString memo;
            onNextModal(
                [&memo](QWidget* update) {
                    QTest::mouseClick(
                        update->findChild<QPushButton*>(QStringLiteral("JvXPButton1")),
                        Qt::LeftButton);
                    memo = update->findChild<QTextEdit*>(QStringLiteral("Memo1"))->toPlainText();
                    update->close();
                },
                20000);
            QTest::mouseClick(ui.JvXPButton3, Qt::LeftButton);
            return memo;
        };

        publish(
            [&](const std::filesystem::path& folder) {
                demo::buildDemoScriptTable(binaryDir() / "tools/tidemark-tablebuilder",
                                           sourceDir() / "tools/demo/se3-demo.json",
                                           "http://127.0.0.1:9", folder,
                                           installation.options().tablePassword);
            },
            2);
        // The log of a run that fetches and installs a new set of scripts.
        const QString fetchedAndInstalled = QStringLiteral(
            "Wait...\nConnecting to Veltrami ftp site\nConnected\nRetrieving file information\n"
            "Getting SE3 Table\nGetting SE3 Index\nGetting SE3 Memos\nDecompressing new data\n"
            "Disconnecting\nDone");
        const QString first = updateScripts();
        QCOMPARE(first, fetchedAndInstalled);
        QCOMPARE(std::filesystem::current_path(), installation.root());
        QCOMPARE(ui.ListBox1->count(), 5);
        QCOMPARE(ui.ListBox1->item(0)->text(), QStringLiteral("Aurora Search (demo)"));

        publish(
            [&](const std::filesystem::path& folder) {
                // The second set holds only Gamma, so the list shrinks to it.
                installation.writeEngines({smallEngines[0]}, folder);
            },
            1);
        const QString second = updateScripts();
        QCOMPARE(second, fetchedAndInstalled);
        QCOMPARE(std::filesystem::current_path(), installation.root());
        QCOMPARE(listed(ui.ListBox1), QStringList({"Gamma"}));
    }

    void declinedDownloadOpensTheWindowEmptyUntilUpdateScriptsBringsTheScripts() {
        Installation installation;
        // Cancel the download, then OK the missing-scripts message that follows.
        TMessageForm::setNextAnswer(mrCancel);
        MessageBox::setNextAnswer(QMessageBox::Ok);
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        QCOMPARE(TMessageForm::takeShownRequests().size(), 1);
        QVERIFY(form->startUpAccepted());
        const auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, QStringLiteral("Tidemark"));
        QCOMPARE(shown[0].icon, QMessageBox::Critical);
        // The user's words, and the way out.
        QCOMPARE(shown[0].text, missingScriptsMessage);
        // Without a table the filter and list are empty and Go is off, while Update Scripts stays
        // on.
        QCOMPARE(ui.ComboBox1->count(), 0);
        QCOMPARE(ui.ListBox1->count(), 0);
        QVERIFY(!ui.JvXPButton1->isEnabled());
        QVERIFY(ui.JvXPButton3->isEnabled());

        // "Update Scripts..." closed without scripts: the table is still missing, and the message
        // says so in the user's words.
        onNextModal([](QWidget* update) { update->close(); });
        MessageBox::setNextAnswer(QMessageBox::Ok);
        QTest::mouseClick(ui.JvXPButton3, Qt::LeftButton);
        const auto missing = MessageBox::takeShown();
        QCOMPARE(missing.size(), 1);
        QCOMPARE(missing[0].text, missingScriptsMessage);
        // The scripts arrive while the update window is open, as its run brings them: the filter
        // is filled as showing the window fills it, and the engines appear at once.
        onNextModal([&](QWidget* update) {
            installation.writeEngines(smallEngines);
            update->close();
        });
        QTest::mouseClick(ui.JvXPButton3, Qt::LeftButton);
        QCOMPARE(comboEntries(ui.ComboBox1), QStringList({"All", "Demo North", "Say \"Hi\""}));
        QCOMPARE(listed(ui.ListBox1), QStringList({"alpha", "Beta", "Gamma"}));
        // The first entry of the sorted list is selected, as at a normal start.
        QCOMPARE(selectedNames(ui.ListBox1), QStringList({"alpha"}));
        // The highlighted first engine shows its link and notes, as after a start with scripts.
        QVERIFY(ui.HTMLabel1->text().contains(QStringLiteral("http://alpha.example/")));
        QVERIFY(ui.HTMLabel1->text().contains(QStringLiteral(">alpha</a>")));
        QCOMPARE(ui.DBMemo1->toPlainText(), QStringLiteral("Alpha's notes"));
        QVERIFY(
            !saveScreenshot(form.get(), QStringLiteral("main-window-scripts-after-declined-start"))
                 .isEmpty());
    }

    void downloadThatBringsNoScriptsWarnsAndEndsTheStart() {
        TempDir server;
        // The server holds an empty scripts folder, so the download finds nothing.
        std::filesystem::create_directories(server / "scripts");
        PyFtpServer ftp(server.path());
        Installation installation(HiveOptions{.ftpPort = ftp.port()});
        // One OK for the download question and one for the warning after it.
        TMessageForm::setNextAnswer(mrOk);
        TMessageForm::setNextAnswer(mrOk);
        closeModalWindowsAfter(20000);
        // Built directly instead of through showMainWindow; only the start's outcome is checked.
        TTidemarkForm form(QDir::currentPath().toStdString());
        const auto asked = TMessageForm::takeShownRequests();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[1].caption, QStringLiteral("Script File Warning"));
        QCOMPARE(asked[1].buttonKind, static_cast<int>(mbOK));
        QCOMPARE(asked[1].message,
                 QStringLiteral("<P align=\"center\">Script file was not downloaded.<BR>Tidemark "
                                "cannot operate without this file.<BR>If you wish to use "
                                "Tidemark, restart and download on the prompt.</P>"));
        QVERIFY(!form.startUpAccepted());
    }

    void aFolderNamedLikeTheTableIsNoTable() {
        Installation installation;
        // A folder with the table's name: the start asks once about the download and then reports
        // the scripts missing once.
        std::filesystem::create_directories(installation.data() / "SE3.DAT");
        TMessageForm::setNextAnswer(mrCancel);
        MessageBox::setNextAnswer(QMessageBox::Ok);
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        QCOMPARE(TMessageForm::takeShownRequests().size(), 1);
        QCOMPARE(MessageBox::takeShown().size(), 1);
    }

    void windowListsTheEnginesByNameWithoutCaseAndTheCountries() {
        Installation installation;
        installation.writeEngines(smallEngines);
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        QCOMPARE(form->windowTitle(), QStringLiteral("Veltrami Tidemark"));
        QCOMPARE(comboEntries(ui.ComboBox1), QStringList({"All", "Demo North", "Say \"Hi\""}));
        QCOMPARE(listed(ui.ListBox1), QStringList({"alpha", "Beta", "Gamma"}));
        QCOMPARE(selectedNames(ui.ListBox1), QStringList({"alpha"}));
        QVERIFY(ui.HTMLabel1->text().contains(QStringLiteral("http://alpha.example/")));
        QVERIFY(ui.HTMLabel1->text().contains(QStringLiteral(">alpha</a>")));
        QCOMPARE(ui.DBMemo1->toPlainText(), QStringLiteral("Alpha's notes"));
        // At start the band shows its default text and the term box has the focus; Go, Stop and
        // the results commands are off while Open is on.
        QCOMPARE(ui.Label31->text(), TTidemarkForm::defaultStatusText());
        QVERIFY(ui.LUCombo1->lineEdit()->hasFocus());
        QVERIFY(!ui.JvXPButton1->isEnabled());
        QVERIFY(!ui.JvXPButton2->isEnabled());
        QVERIFY(!resultsCommandsEnabled(ui));
        QVERIFY(ui.Open2->isEnabled());
        QVERIFY(!saveScreenshot(form.get(), QStringLiteral("main-window-empty")).isEmpty());
    }

    void filterNarrowsTheListAndACountryWithAQuoteFiltersAsItReads() {
        Installation installation;
        installation.writeEngines(smallEngines);
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        // Index 2 is the country with a quote; it keeps only Beta, which is then selected.
        ui.ComboBox1->setCurrentIndex(2);
        QCOMPARE(listed(ui.ListBox1), QStringList({"Beta"}));
        QCOMPARE(selectedNames(ui.ListBox1), QStringList({"Beta"}));
        ui.ComboBox1->setCurrentIndex(1);
        QCOMPARE(listed(ui.ListBox1), QStringList({"alpha", "Gamma"}));
        ui.ComboBox1->setCurrentIndex(0);
        QCOMPARE(listed(ui.ListBox1), QStringList({"alpha", "Beta", "Gamma"}));
    }

    void focusedEngineLinkOpensOnlyATargetWithAScheme() {
        Installation installation;
        installation.writeEngines(smallEngines);
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        QList<QUrl> opened;
        LinkOpener::setTestRecorder([&](const QUrl& url) { opened << url; });
        // clickLinkIn reports whether the condition came true after the click.
        QVERIFY(clickLinkIn(ui.HTMLabel1, [&] { return !opened.isEmpty(); }));
        QCOMPARE(opened.value(0), QUrl(QStringLiteral("http://alpha.example/")));
        // Beta's home page has no scheme: its name shows, a click opens nothing.
        ui.ListBox1->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
        QVERIFY(ui.HTMLabel1->text().contains(QStringLiteral(">Beta</a>")));
        QCOMPARE(ui.DBMemo1->toPlainText(), QStringLiteral("Beta's notes"));
        opened.clear();
        QVERIFY(!clickLinkIn(ui.HTMLabel1, [&] { return !opened.isEmpty(); }));
    }

    void goNeedsAnEngineATermAUrlAndADepthOfAtLeastOne() {
        Installation installation;
        installation.writeEngines(smallEngines);
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        QPushButton* go = ui.JvXPButton1;
        type(ui.LUCombo1->lineEdit(), QStringLiteral("blue widgets"));
        // A term alone is not enough; adding a URL enables Go, the first engine being selected
        // from the start.
        QVERIFY(!go->isEnabled());
        type(ui.LUCombo2->lineEdit(), QStringLiteral("example.com"));
        QVERIFY(go->isEnabled());

        struct Case {
            const char* depth;
            bool enabled;
        };
        // Only a number below 1 turns Go off; text that is no number and a number above the box's
        // range leave it on.
        for (const Case& depthCase : {Case{"0", false}, Case{"abc", true}, Case{"-3", false},
                                      Case{"12345", true}, Case{"1", true}}) {
            // The editor's text is set directly, without the correction that leaving the box
            // applies.
            ui.AdvSpinEdit1->editor()->setText(QLatin1String(depthCase.depth));
            QVERIFY2(go->isEnabled() == depthCase.enabled, depthCase.depth);
        }
        // A term of blanks counts as text; clearing the term or the URL turns Go off.
        ui.LUCombo1->setEditText(QStringLiteral("  "));
        QVERIFY(go->isEnabled());
        ui.LUCombo1->setEditText(QString());
        QVERIFY(!go->isEnabled());
        ui.LUCombo1->setEditText(QStringLiteral("blue"));
        ui.LUCombo2->setEditText(QString());
        QVERIFY(!go->isEnabled());
        ui.LUCombo2->setEditText(QStringLiteral("example.com"));
        QVERIFY(go->isEnabled());
        // Ctrl-clicking the only selected engine away: Go off, link and notes keep the engine.
        QTest::mouseClick(ui.ListBox1->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          ui.ListBox1->visualItemRect(ui.ListBox1->item(0)).center());
        QVERIFY(selectedNames(ui.ListBox1).isEmpty());
        QVERIFY(!go->isEnabled());
        QVERIFY(ui.HTMLabel1->text().contains(QStringLiteral(">alpha</a>")));
        // A filter change reselects the first entry, but Go waits for the next input change.
        ui.ComboBox1->setCurrentIndex(1);
        QCOMPARE(selectedNames(ui.ListBox1), QStringList({"alpha"}));
        QVERIFY(!go->isEnabled());
        QTest::keyClick(ui.LUCombo1->lineEdit(), Qt::Key_S);
        QVERIFY(go->isEnabled());
    }

    // Numbers are clamped into 1 to 9999 on leaving; text that is no number, and an empty box, are
    // kept.
    void depthBoxCorrectsANumberOnLeavingAndKeepsOtherText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("left");
        QTest::newRow("zero") << "0"
                              << "1";
        QTest::newRow("too large") << "12345"
                                   << "9999";
        QTest::newRow("negative") << "-5"
                                  << "1";
        QTest::newRow("in range") << "250"
                                  << "250";
        QTest::newRow("letters") << "abc"
                                 << "abc";
        QTest::newRow("empty") << ""
                               << "";
    }

    void depthBoxCorrectsANumberOnLeavingAndKeepsOtherText() {
        QFETCH(QString, typed);
        QFETCH(QString, left);
        Installation installation;
        installation.writeEngines(smallEngines);
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        // The box starts at 100.
        QCOMPARE(ui.AdvSpinEdit1->text(), QStringLiteral("100"));
        ui.AdvSpinEdit1->setFocus();
        // Everything is selected first, so typing replaces it; the empty row deletes it instead.
        ui.AdvSpinEdit1->editor()->selectAll();
        if (typed.isEmpty())
            QTest::keyClick(ui.AdvSpinEdit1->editor(), Qt::Key_Delete);
        else
            QTest::keyClicks(ui.AdvSpinEdit1->editor(), typed);
        // While the box has the focus the text stays as typed.
        QCOMPARE(ui.AdvSpinEdit1->text(), typed);
        ui.LUCombo1->setFocus();
        QCOMPARE(ui.AdvSpinEdit1->text(), left);
    }

    void depthBoxStepsByOneAndByTenWithinItsRange() {
        Installation installation;
        installation.writeEngines(smallEngines);
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        DepthSpinEdit* depth = ui.AdvSpinEdit1;
        depth->setFocus();
        // Up steps by one and PageDown by ten.
        QTest::keyClick(depth, Qt::Key_Up);
        QCOMPARE(depth->text(), QStringLiteral("101"));
        QTest::keyClick(depth, Qt::Key_PageDown);
        QCOMPARE(depth->text(), QStringLiteral("91"));
        depth->setValue(9995);
        // PageUp from 9995 stops at 9999, and Down from 1 stays at 1.
        QTest::keyClick(depth, Qt::Key_PageUp);
        QCOMPARE(depth->text(), QStringLiteral("9999"));
        depth->setValue(1);
        QTest::keyClick(depth, Qt::Key_Down);
        QCOMPARE(depth->text(), QStringLiteral("1"));
    }

    void historyKeepsFifteenEntriesNewestFirstAndCompletes() {
        Installation installation;
        installation.writeEngines(smallEngines);
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        HistoryComboBox* term = ui.LUCombo1;
        // Each term goes into the history when the focus leaves the box; 16 terms overflow the 15
        // entries.
        for (int i = 1; i <= 16; ++i) {
            term->setEditText(QStringLiteral("term %1").arg(i));
            ui.LUCombo2->setFocus();
            term->setFocus();
        }
        QCOMPARE(term->count(), 15);
        QCOMPARE(term->itemText(0), QStringLiteral("term 16"));
        // Newest first, and the oldest, term 1, has gone.
        QCOMPARE(term->itemText(14), QStringLiteral("term 2"));
        term->setEditText(QStringLiteral("TERM 16"));
        ui.LUCombo2->setFocus();
        QCOMPARE(term->count(), 15); // the same text in other letters is no new entry
        term->setFocus();
        term->lineEdit()->clear();
        // Typing the prefix TERM 1 completes to TERM 16, leaving the completed 6 selected so more
        // typing replaces it.
        QTest::keyClicks(term->lineEdit(), QStringLiteral("TERM 1"));
        QCOMPARE(term->currentText(), QStringLiteral("TERM 16"));
        QCOMPARE(term->lineEdit()->selectedText(), QStringLiteral("6"));
    }

    void statusBandShowsTheHintOfTheControlUnderTheMouse() {
        Installation installation;
        installation.writeEngines(smallEngines);
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        // A status tip event, as the mouse over Stop sends, puts its hint in the band; an empty
        // tip brings back the default text.
        QStatusTipEvent tip(ui.JvXPButton2->statusTip());
        QApplication::sendEvent(ui.JvXPButton2, &tip);
        QCOMPARE(ui.Label31->text(), QStringLiteral("Abort current operation."));
        QStatusTipEvent none{QString()};
        QApplication::sendEvent(ui.JvXPButton2, &none);
        QCOMPARE(ui.Label31->text(), TTidemarkForm::defaultStatusText());
        // The URL box's hint ends by telling the user to type a domain without a scheme.
        QVERIFY(ui.LUCombo2->statusTip().endsWith(
            QStringLiteral("ie \"example.com\", not \"http://www.example.com\".")));
    }

    void tabLeadsThroughTheInputsInTheirOrder() {
        Installation installation;
        installation.writeEngines(smallEngines);
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        // Term and URL make Go enabled; Tab passes over disabled widgets, so Go would otherwise be
        // missing from the order.
        ui.LUCombo1->setEditText(QStringLiteral("term"));
        ui.LUCombo2->setEditText(QStringLiteral("url"));
        QVERIFY(ui.JvXPButton1->isEnabled());
        const QList<QWidget*> order = {ui.AdvSpinEdit1, ui.LUCombo2, ui.JvXPCheckbox1,
                                       ui.JvXPButton1, ui.JvXPButton3};
        ui.LUCombo1->setFocus();
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            // A compound control may hand the focus to a child, so a descendant of the expected
            // widget counts.
            QVERIFY2(focused == next || next->isAncestorOf(focused),
                     qPrintable(next->objectName()));
        }
    }

    void statusBandKeepsItsTextWhileTheAboutBoxIsOpen() {
        Installation installation;
        installation.writeEngines(smallEngines);
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        QString during;
        // While the About box is open the hint does not reach the band; once it has closed, hints
        // show again.
        onNextModal([&](QWidget* about) {
            QStatusTipEvent tip(ui.JvXPButton2->statusTip());
            QApplication::sendEvent(ui.JvXPButton2, &tip);
            during = ui.Label31->text();
            about->close();
        });
        QVERIFY(triggerAction(*form, "About2"));
        QCOMPARE(during, TTidemarkForm::defaultStatusText());
        QStatusTipEvent tip(ui.JvXPButton2->statusTip());
        QApplication::sendEvent(ui.JvXPButton2, &tip);
        QCOMPARE(ui.Label31->text(), QStringLiteral("Abort current operation."));
    }

    void textDroppedOnTheTermOrUrlBoxReplacesItsText() {
        Installation installation;
        installation.writeEngines(smallEngines);
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        ui.LUCombo1->setEditText(QStringLiteral("old term"));
        // The events do not own the MIME data, so it is deleted at the end.
        auto* mime = new QMimeData;
        mime->setText(QStringLiteral("dropped term"));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ui.LUCombo1->lineEdit(), &enter);
        // The enter must be accepted before the drop is sent.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ui.LUCombo1->lineEdit(), &drop);
        QCOMPARE(ui.LUCombo1->currentText(), QStringLiteral("dropped term"));
        delete mime;
    }

    void questionMarkAndF1OpenTheMainWindowsHelpTopic() {
        Installation installation;
        installation.writeEngines(smallEngines);
        // Both help files are copied into the installation root.
        for (const char* file : {"TD.HLP", "VELTRAMI.HLP"})
            std::filesystem::copy_file(sourceDir() / "help" / file, installation.root() / file);
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        // The question mark button opens TD.HLP at context 5.
        QTest::mouseClick(ui.JvXPButton4, Qt::LeftButton);
        QVERIFY(HelpViewer::instance() != nullptr);
        QCOMPARE(HelpViewer::instance()->fileName(), QStringLiteral("TD.HLP"));
        QCOMPARE(HelpViewer::instance()->context(), 5);
        // Deleted, so the F1 check cannot pass on the viewer the button opened.
        delete HelpViewer::instance();
        // The form is made active so the F1 key reaches the main window.
        QApplication::setActiveWindow(form.get());
        QTest::keyClick(ui.LUCombo1->lineEdit(), Qt::Key_F1);
        QVERIFY(HelpViewer::instance() != nullptr);
        QCOMPARE(HelpViewer::instance()->context(), 5);
        delete HelpViewer::instance();

        // F1 in the script update window opens its own topic above it.
        int updateContext = -1;
        bool helpAboveUpdate = false;
        onNextModal([&](QWidget* update) {
            QTest::keyClick(update, Qt::Key_F1);
            if (HelpViewer* viewer = HelpViewer::instance()) {
                updateContext = viewer->context();
                helpAboveUpdate = viewer->parentWidget() == update;
            }
            // Esc closes the update window, ending its modal loop.
            QTest::keyClick(update, Qt::Key_Escape);
        });
        QTest::mouseClick(ui.JvXPButton3, Qt::LeftButton);
        // The update window asks for context 680, and the viewer is its child.
        QCOMPARE(updateContext, 680);
        QVERIFY(helpAboveUpdate);
        // Closing without an update leaves the list as it was.
        QCOMPARE(listed(ui.ListBox1), QStringList({"alpha", "Beta", "Gamma"}));
    }

    void closingTheWindowEndsTheProgramWhileHelpIsOpen() {
        Installation installation;
        installation.writeEngines(smallEngines);
        std::filesystem::copy_file(sourceDir() / "help/TD.HLP", installation.root() / "TD.HLP");
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        QVERIFY(triggerAction(*form, "Help4"));
        QVERIFY(HelpViewer::instance() != nullptr && HelpViewer::instance()->isVisible());
        // Queued, so the close happens inside the loop that exec starts below.
        QTimer::singleShot(0, form.get(), [&] { form->close(); });
        QTimer failsafe;
        // If the close does not end the loop, the failsafe exits it with 1 and the comparison
        // fails instead of hanging.
        connect(&failsafe, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        failsafe.start(5000);
        QCOMPARE(QApplication::exec(), 0);
        // After the loop, help is gone or hidden.
        QVERIFY(HelpViewer::instance() == nullptr || !HelpViewer::instance()->isVisible());
    }

    void missingHelpFileIsToldInAMessage() {
        Installation installation;
        installation.writeEngines(smallEngines);
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        MessageBox::setNextAnswer(QMessageBox::Ok);
        QVERIFY(triggerAction(*form, "Help4"));
        const auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        // With no TD.HLP in the root, the message names the file.
        QVERIFY(shown[0].text.startsWith(QStringLiteral("The help file \"TD.HLP\" was not found")));
    }

    void pollOfTheDemoEngineWritesItsHitsIntoTheGrid() {
        DemoWindow demo;
        const auto& form = demo.form;
        const MainWindowControls& ui = *demo.ui;
        QCOMPARE(ui.ListBox1->count(), 5);
        demo.fillInputs(QStringLiteral("http://"), QStringLiteral("10"));
        QVERIFY(ui.JvXPButton1->isEnabled());
        bool busySeen = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout,
                [&] { busySeen = busySeen || ui.JvXPButton2->isEnabled(); });
        watch.start(1);
        QTest::mouseClick(ui.JvXPButton1, Qt::LeftButton);
        QVERIFY(busySeen);
        // Every result of the first pages holds "http://": each is a hit of its engine.
        QVERIFY(resultRows(*form) >= 5 * 10);
        // The grid shows the results without their header row.
        QCOMPARE(ui.AdvStringGrid1->model()->rowCount(), shownResults(*form).rowCount() - 1);
        QCOMPARE(ui.AdvStringGrid1->model()->headerData(5, Qt::Horizontal).toString(),
                 QStringLiteral("Search Engine"));
        QCOMPARE(ui.AdvStringGrid1->model()->index(0, 5).data().toString(),
                 QStringLiteral("Aurora Search (demo)"));
        // After the run the progress shows 100%, Go is on, Stop is off and the results commands
        // are on.
        QCOMPARE(ui.JvSpecialProgress1->text(), QStringLiteral("Done... 100%"));
        QVERIFY(ui.JvXPButton1->isEnabled());
        QVERIFY(!ui.JvXPButton2->isEnabled());
        QVERIFY(resultsCommandsEnabled(ui));
        QVERIFY(!ui.JvXPButton2->isEnabled());
        QVERIFY(saveScreenshot(form.get(), QStringLiteral("main-window-after-poll")).size() > 0);
    }

    // A second Go click during the run, then the end of the run: what the screen shows (the
    // window's backing store) is the idle window, before any further event arrives.
    void theEndOfARunIsPaintedWithoutFurtherInput() {
        DemoWindow demo;
        demo::DemoSite& site = demo.site;
        const auto& form = demo.form;
        const MainWindowControls& ui = *demo.ui;
        // A URL no result will contain, at depth 40, with every engine slowed.
        demo.fillInputs(QStringLiteral("nowhere.invalid"), QStringLiteral("40"));
        bool goDuringRun = true;
        QTimer second;
        second.setSingleShot(true);
        // 300 ms in, the timer records whether Go is on and clicks it all the same; Go must be off
        // then.
        connect(&second, &QTimer::timeout, [&] {
            goDuringRun = ui.JvXPButton1->isEnabled();
            QTest::mouseClick(ui.JvXPButton1, Qt::LeftButton);
        });
        second.start(300);
        slowDownEveryEngine(site);
        QTest::mouseClick(ui.JvXPButton1, Qt::LeftButton);
        // The timer fired before the run ended.
        QVERIFY(!second.isActive());
        QVERIFY(!goDuringRun);
        // The screen's grab is what was painted; a fresh render of the widgets is what the window
        // holds now.
        const QImage shown = form->screen()->grabWindow(form->winId()).toImage();
        const QImage state = form->grab().toImage();
        QCOMPARE(ui.JvSpecialProgress1->text(), QStringLiteral("Done... 100%"));
        QVERIFY(!ui.JvXPButton2->isEnabled());
        QCOMPARE(shown.convertToFormat(QImage::Format_RGB32),
                 state.convertToFormat(QImage::Format_RGB32));
        QVERIFY(
            !saveScreenshot(form.get(), QStringLiteral("main-window-after-second-go")).isEmpty());
    }

    // The run moves the list's current row from engine to engine: Go stays off, the link keeps
    // the engine the user focused, and only the notes follow the run.
    void aRunKeepsGoOffAndTheLinkOnTheFocusedEngine() {
        DemoWindow demo;
        slowDownEveryEngine(demo.site);
        const MainWindowControls& ui = *demo.ui;
        demo.fillInputs(QStringLiteral("nowhere.invalid"), QStringLiteral("20"));
        // The link starts on the first engine, the one that has the focus.
        const QString link = ui.HTMLabel1->text();
        QVERIFY(link.contains(QStringLiteral("Aurora Search (demo)")));
        bool goSeen = false;
        bool linkMoved = false;
        QStringList notesSeen;
        QTimer watch;
        // Sampled every 5 ms during the run, keeping each notes text once.
        connect(&watch, &QTimer::timeout, [&] {
            goSeen = goSeen || ui.JvXPButton1->isEnabled();
            linkMoved = linkMoved || ui.HTMLabel1->text() != link;
            if (!notesSeen.contains(ui.DBMemo1->toPlainText()))
                notesSeen << ui.DBMemo1->toPlainText();
        });
        watch.start(5);
        QTest::mouseClick(ui.JvXPButton1, Qt::LeftButton);
        watch.stop();
        QVERIFY(!goSeen);
        QVERIFY(!linkMoved);
        QCOMPARE(ui.HTMLabel1->text(), link);
        // At least three different notes show the memo following the engines as they are polled.
        QVERIFY2(notesSeen.size() >= 3, qPrintable(notesSeen.join(QLatin1Char('|'))));
        QVERIFY(ui.JvXPButton1->isEnabled());
    }

    void aSecondRunStartsWithTheLinkOnTheEngineTheUserFocused_data() {
        QTest::addColumn<int>("focusedRow");
        QTest::newRow("the first engine") << 0;
        QTest::newRow("an engine in the middle") << 2;
    }

    // The first run ends on the last engine it polled; the list's focus, and so the link that
    // follows it, is where the user left it when the next input change or run comes.
    void aSecondRunStartsWithTheLinkOnTheEngineTheUserFocused() {
        QFETCH(int, focusedRow);
        DemoWindow demo;
        const auto& form = demo.form;
        const MainWindowControls& ui = *demo.ui;
        QListWidget* list = ui.ListBox1;
        demo.fillInputs(QStringLiteral("nowhere.invalid"), QStringLiteral("10"));
        if (focusedRow != 0) {
            // Ctrl-clicked off and on again: every engine stays selected, the clicked one focused.
            const QPoint centre = list->visualItemRect(list->item(focusedRow)).center();
            for (int click = 0; click < 2; ++click)
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, centre);
        }
        // All five engines are selected in both rows of the data.
        QCOMPARE(selectedNames(list).size(), 5);
        const QString focused = list->item(focusedRow)->text();
        const QString link = ui.HTMLabel1->text();
        QVERIFY2(link.contains(focused), qPrintable(link));

        // The first run, not slowed.
        QTest::mouseClick(ui.JvXPButton1, Qt::LeftButton);
        QCOMPARE(ui.JvSpecialProgress1->text(), QStringLiteral("Done... 100%"));
        // A new depth between the runs runs the Go rule, which follows the focused engine.
        ui.AdvSpinEdit1->setText(QStringLiteral("12"));
        QCOMPARE(ui.HTMLabel1->text(), link);
        QCOMPARE(list->currentRow(), focusedRow);
        QCOMPARE(selectedNames(list).size(), 5);

        QStringList linksSeen;
        QString shot;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            if (!linksSeen.contains(ui.HTMLabel1->text()))
                linksSeen << ui.HTMLabel1->text();
            // A screenshot is taken once, at the first sample that finds Stop on, at the start of
            // the second run.
            if (shot.isEmpty() && ui.JvXPButton2->isEnabled())
                shot = saveScreenshot(
                    form.get(),
                    QStringLiteral("main-window-second-run-start-row%1").arg(focusedRow));
        });
        watch.start(5);
        slowDownEveryEngine(demo.site);
        QTest::mouseClick(ui.JvXPButton1, Qt::LeftButton);
        watch.stop();
        // During the second run only the starting link was ever seen, and the focused row stays
        // where the user left it.
        QCOMPARE(linksSeen, QStringList({link}));
        QVERIFY(!shot.isEmpty());
        QCOMPARE(list->currentRow(), focusedRow);
    }

    // Enter in the term box starts the run, which disables the box and so moves the focus away:
    // neither box gains a history entry.
    void aPollStartedWithEnterAddsNoHistoryEntry() {
        DemoWindow demo;
        const MainWindowControls& ui = *demo.ui;
        // URL and depth are set directly; only the term is typed, and Enter in the term box starts
        // the run at depth 3.
        ui.LUCombo2->setEditText(QStringLiteral("http://"));
        ui.AdvSpinEdit1->setText(QStringLiteral("3"));
        type(ui.LUCombo1->lineEdit(), QStringLiteral("blue widgets"));
        QTest::keyClick(ui.LUCombo1->lineEdit(), Qt::Key_Return);
        QCOMPARE(ui.JvSpecialProgress1->text(), QStringLiteral("Done... 100%"));
        // Neither history box gained an entry.
        QCOMPARE(ui.LUCombo1->count(), 0);
        QCOMPARE(ui.LUCombo2->count(), 0);
    }

    void aRightClickInTheEngineListKeepsTheSelection_data() {
        QTest::addColumn<bool>("onAnEntry");
        QTest::newRow("on an unselected entry") << true;
        QTest::newRow("below the entries") << false;
    }

    void aRightClickInTheEngineListKeepsTheSelection() {
        QFETCH(bool, onAnEntry);
        Installation installation;
        installation.writeEngines(smallEngines);
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        QListWidget* list = ui.ListBox1;
        const auto centreOf = [list](int row) {
            return list->visualItemRect(list->item(row)).center();
        };
        // The Ctrl-click adds Beta to alpha and moves the focus to Beta.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(1));
        QCOMPARE(selectedNames(list), QStringList({"alpha", "Beta"}));
        // Either the centre of Gamma, which is not selected, or a point near the list's bottom,
        // below the three entries.
        const QPoint at = onAnEntry ? centreOf(2) : QPoint(10, list->viewport()->height() - 3);
        QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, at);
        QCOMPARE(selectedNames(list), QStringList({"alpha", "Beta"}));
        // The right click moved neither the selection nor the current row away from Beta.
        QCOMPARE(list->currentRow(), 1);
    }

    void enterInATextBoxRunsGoAndEscClosesTheWindow() {
        DemoWindow demo;
        const auto& form = demo.form;
        const MainWindowControls& ui = *demo.ui;
        // Enter with Go disabled does nothing.
        ui.LUCombo1->setFocus();
        QTest::keyClick(ui.LUCombo1->lineEdit(), Qt::Key_Return);
        // Go is off, so Enter started nothing.
        QCOMPARE(resultRows(*form), 0);
        ui.LUCombo1->setEditText(QStringLiteral("blue widgets"));
        ui.LUCombo2->setEditText(QStringLiteral("http://"));
        ui.AdvSpinEdit1->setFocus();
        // The depth box has not been left: the run takes the value as typed (0 would have turned
        // Go off); depth 3 ends after the first page of ten results, every one a hit.
        ui.AdvSpinEdit1->editor()->setText(QStringLiteral("3"));
        QTest::keyClick(ui.AdvSpinEdit1->editor(), Qt::Key_Return);
        QCOMPARE(resultRows(*form), 10);
        QCOMPARE(ui.JvSpecialProgress1->text(), QStringLiteral("Done... 100%"));
        // Enter on the ticked check box runs Go too and leaves the box as it was.
        ui.JvXPCheckbox1->setFocus();
        QTest::keyClick(ui.JvXPCheckbox1, Qt::Key_Return);
        // The second run added ten more rows.
        QCOMPARE(resultRows(*form), 20);
        QVERIFY(ui.JvXPCheckbox1->isChecked());
        // Enter on a focused button clicks that button instead of Go.
        ui.JvXPButton6->setFocus();
        QList<QUrl> opened;
        LinkOpener::setTestRecorder([&](const QUrl& url) { opened << url; });
        QTest::keyClick(ui.JvXPButton6, Qt::Key_Return);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(resultRows(*form), 20);
        QVERIFY(form->isVisible());
        // While shown, the window holds the script table.
        QVERIFY(tableHeld(demo.installation.data() / "SE3.DAT"));
        // Esc in the URL box closes the window.
        QTest::keyClick(ui.LUCombo2->lineEdit(), Qt::Key_Escape);
        QVERIFY(!form->isVisible());
        // Closed, not only hidden: the window has let go of the script table.
        QVERIFY(!tableHeld(demo.installation.data() / "SE3.DAT"));
    }

    void ctrlCInTheTermBoxClearsResultsWhileThereAreAny() {
        Installation installation;
        installation.writeEngines(smallEngines);
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        ui.LUCombo1->setEditText(QStringLiteral("copied text"));
        ui.LUCombo1->lineEdit()->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("before"));
        // No results: Clear Results is off and the box copies as usual.
        QTest::keyClick(ui.LUCombo1->lineEdit(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("copied text"));
        QVERIFY(addResultRow(*form));
        QVERIFY(resultsCommandsEnabled(ui));
        QApplication::clipboard()->setText(QStringLiteral("before"));
        // Ctrl+V runs Preview while there are results: the box gets no paste.
        QApplication::clipboard()->setText(QStringLiteral(" pasted"));
        // The cursor goes to the end, so a paste would show as added text.
        ui.LUCombo1->lineEdit()->end(false);
        QString previewTitle;
        onNextModal([&](QWidget* preview) {
            previewTitle = preview->windowTitle();
            preview->close();
        });
        QTest::keyClick(ui.LUCombo1->lineEdit(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(previewTitle, QStringLiteral("Preview"));
        // The main window is active again once the preview has gone.
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        ui.LUCombo1->lineEdit()->setFocus();
        // The term is unchanged: Ctrl+V ran Preview instead of pasting.
        QCOMPARE(ui.LUCombo1->currentText(), QStringLiteral("copied text"));
        QApplication::clipboard()->setText(QStringLiteral("before"));
        // Ctrl+C now clears the results and leaves the clipboard as it was, and the grid keeps one
        // empty row.
        QTest::keyClick(ui.LUCombo1->lineEdit(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(resultRows(*form), 0);
        QCOMPARE(ui.AdvStringGrid1->model()->rowCount(), 1);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        QVERIFY(!resultsCommandsEnabled(ui));
        // Clearing does not close the window.
        QVERIFY(form->isVisible());
    }

    void stopEnablesTheResultsCommandsAtOnceAndEndsTheRun() {
        DemoWindow demo;
        demo::DemoSite& site = demo.site;
        // Pages come 600 ms late, so the run is still going when the check fires at 200 ms.
        site.setSlowMillis(600);
        const auto& form = demo.form;
        const MainWindowControls& ui = *demo.ui;
        // A result row is already there, so the results commands would be on if the run did not
        // turn them off.
        QVERIFY(addResultRow(*form));
        // Depth 9999 with a URL no result will contain keeps the run going until it is stopped.
        demo.fillInputs(QStringLiteral("nowhere.invalid"), QStringLiteral("9999"));
        site.scheduleFailures("aurora", {demo::FailureKind::Slow});
        bool enabledDuringRun = false;
        bool stopWasEnabled = false;
        bool busyStateRight = false;
        // Fires 200 ms after the Go click, within the events the run processes.
        QTimer::singleShot(200, [&] {
            const QList<QWidget*> inputs = {ui.JvXPButton1, ui.JvXPButton3,  ui.JvXPButton5,
                                            ui.ComboBox1,   ui.ListBox1,     ui.LUCombo1,
                                            ui.LUCombo2,    ui.AdvSpinEdit1, ui.JvXPCheckbox1};
            // During the run every input and Open are off, while help, the button that opens a
            // link, Help, About, Exit and Delete stay on.
            busyStateRight =
                std::none_of(inputs.begin(), inputs.end(),
                             [](const QWidget* widget) { return widget->isEnabled(); }) &&
                !ui.Open2->isEnabled() && ui.JvXPButton4->isEnabled() &&
                ui.JvXPButton6->isEnabled() && ui.Help4->isEnabled() && ui.About2->isEnabled() &&
                ui.Exit2->isEnabled() && ui.Delete2->isEnabled();
            stopWasEnabled = ui.JvXPButton2->isEnabled();
            QVERIFY(!resultsCommandsEnabled(ui));
            QTest::mouseClick(ui.JvXPButton2, Qt::LeftButton);
            // Clicking Stop enables the results commands at once, while Stop is still on.
            enabledDuringRun = resultsCommandsEnabled(ui) && ui.JvXPButton2->isEnabled();
        });
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(ui.JvXPButton1, Qt::LeftButton);
        QVERIFY(busyStateRight);
        QVERIFY(stopWasEnabled);
        QVERIFY(enabledDuringRun);
        QVERIFY(ui.LUCombo1->isEnabled() && ui.Open2->isEnabled());
        // Stopping ends the run well within five seconds.
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(!ui.JvXPButton2->isEnabled());
        QVERIFY(!ui.JvXPButton2->isEnabled());
        QVERIFY(ui.JvXPButton1->isEnabled());
        // The run stopped before any page request reached borealis or cirrus.
        QCOMPARE(site.pageRequests("borealis") + site.pageRequests("cirrus"), 0);
    }

    void closingDuringARunEndsTheProgramPromptlyWithoutTouchingTheTable_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("close box") << "close box";
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("Exit") << "Exit";
    }

    void closingDuringARunEndsTheProgramPromptlyWithoutTouchingTheTable() {
        QFETCH(QString, how);
        LoopbackHttpServer trickle;
        ScriptedReply reply;
        // The headers promise 5000 bytes but only a few arrive, a piece at a time.
        reply.pieces = {"HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n<", "h"};
        reply.pauseMs = 1000; // a byte a second, so no read timeout ever strikes
        trickle.reply(reply);
        // A 60 second read timeout, longer than the failsafe, so only the close can end the wait.
        Installation installation(HiveOptions{.readTimeoutMs = 60000});
        // The table's engines point at the slow server.
        installation.buildDemoTable(trickle.url(""));
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        ui.LUCombo1->setEditText(QStringLiteral("blue widgets"));
        ui.LUCombo2->setEditText(QStringLiteral("example.com"));
        bool screenshot = false;
        bool closedWhilePolling = false;
        QElapsedTimer sinceClose;
        // The program's own loop runs: Go starts in it, and the close comes while the run waits.
        QTimer::singleShot(0, form.get(),
                           [&] { QTest::mouseClick(ui.JvXPButton1, Qt::LeftButton); });
        QTimer::singleShot(700, [&] {
            // The Close button is off during a run; Exit, Esc and the close box are not.
            closedWhilePolling = ui.JvXPButton2->isEnabled() && !ui.JvXPButton5->isEnabled() &&
                                 ui.Exit2->isEnabled();
            if (how == QLatin1String("close box"))
                screenshot =
                    !saveScreenshot(form.get(), QStringLiteral("main-window-during-run")).isEmpty();
            // Timing starts just before the close request.
            sinceClose.start();
            if (how == QLatin1String("Esc"))
                QTest::keyClick(ui.LUCombo1->lineEdit(), Qt::Key_Escape);
            else if (how == QLatin1String("Exit"))
                QVERIFY(triggerAction(*form, "Exit2"));
            else
                form->close();
        });
        QTimer failsafe;
        failsafe.setSingleShot(true);
        // If the close does not end the loop, the failsafe exits it with 1 after ten seconds and
        // the comparison fails.
        connect(&failsafe, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        failsafe.start(10000);
        QCOMPARE(QApplication::exec(), 0);
        const qint64 afterClose = sinceClose.elapsed();
        QVERIFY(closedWhilePolling);
        QVERIFY(screenshot || how != QLatin1String("close box"));
        // The program must end within a second of the close, though the read is still waiting.
        QVERIFY2(afterClose < 1000, qPrintable(QString::number(afterClose)));
        QVERIFY(!form->isVisible());
        // The window let go of the script table and Stop is off.
        QVERIFY(!tableHeld(installation.data() / "SE3.DAT"));
        QVERIFY(!ui.JvXPButton2->isEnabled());
        // Exactly one request reached the server.
        QCOMPARE(trickle.requests().size(), 1u);
    }

    void wrongTablePasswordShowsTheTablesErrorOnceAndTheWindowOpensEmpty() {
        // The table is written with a different password from the one the installation opens it
        // with.
        Installation installation(HiveOptions{.tablePassword = "not the password"});
        writeTable(installation.data(), script_table::definition(), {},
                   std::string("window test password"));
        MessageBox::setNextAnswer(QMessageBox::Ok);
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        const auto shown = MessageBox::takeShown();
        // The table's error is shown once, as a critical message, and the window opens with no
        // engines and Go off.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QMessageBox::Critical);
        QVERIFY(!shown[0].text.isEmpty());
        QCOMPARE(ui.ListBox1->count(), 0);
        QVERIFY(!ui.JvXPButton1->isEnabled());
    }

    void emptyTableShowsOnlyAllAndLeavesGoOff() {
        Installation installation;
        // A table that holds no engines.
        installation.writeEngines({});
        const auto form = showMainWindow();
        const MainWindowControls ui(*form);
        QCOMPARE(comboEntries(ui.ComboBox1), QStringList({"All"}));
        QCOMPARE(ui.ListBox1->count(), 0);
        ui.LUCombo1->setEditText(QStringLiteral("term"));
        ui.LUCombo2->setEditText(QStringLiteral("url"));
        // With no engine to select, Go stays off whatever is typed.
        QVERIFY(!ui.JvXPButton1->isEnabled());
    }

    void closingWritesTheResultsFolderBackAndAFailingWriteStillCloses() {
        Installation installation;
        installation.writeEngines(smallEngines);
        const auto elsewhere = installation.root() / "elsewhere";
        std::filesystem::create_directory(elsewhere);
        {
            const auto form = showMainWindow();
            const MainWindowControls ui(*form);
            // A save takes the results folder along.
            QVERIFY(addResultRow(*form));
            // Saving to another folder moves the results folder there.
            FileDialog::setNextFileName(QString::fromStdString((elsewhere / "kept.td").string()));
            QVERIFY(triggerAction(*form, "Save2"));
            FileDialog::takeShown();
            form->close();
            QVERIFY(!form->isVisible());
        }
        // Closing wrote the folder of the last save to the registry value.
        Registry registry;
        QVERIFY(registry.OpenKey("Software\\Veltrami\\File Locations"));
        QCOMPARE(registry.ReadString("TDExportFolder"), elsewhere.string());
        registry.CloseKey();

        const auto form = showMainWindow();

        const MainWindowControls ui(*form);
        // The key has gone since the start, so the value cannot be stored.
        writeFile(installation.hivePath(), "REGEDIT4\n\n[Software\\Veltrami\\Network]\n");
        MessageBox::setNextAnswer(QMessageBox::Ok);
        form->close();
        QVERIFY(!form->isVisible());
        const auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        // The failed write is reported once, and the window still closes.
        QCOMPARE(shown[0].text, QStringLiteral("Failed to set data for 'TDExportFolder'"));
    }
};

// The program's application object exists before qExec runs the cases.
int main(int argc, char** argv) {
    TidemarkApplication application(argc, argv);
    TestTidemarkForm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_TidemarkForm.moc"
