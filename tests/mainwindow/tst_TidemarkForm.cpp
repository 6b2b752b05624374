// The main window driven as a user drives it, on the offscreen platform: start-up with its script
// table check, the engine list and its filter, the inputs and the Go rule, polls against the demo
// search engine, Stop, the keys, and closing the window while a poll waits on the network.
#include "dialogs/HelpViewer.h"
#include "dialogs/LinkOpener.h"
#include "dialogs/MessageBox.h"
#include "dialogs/MessageUnit2.h"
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
#include <QtTest>

using namespace tidemark;
using namespace tidemark::test;

namespace {

const std::vector<Installation::Engine> smallEngines = {
    {"Gamma", "Demo North", "http://gamma.example/", "Gamma's notes"},
    {"alpha", "Demo North", "http://alpha.example/", "Alpha's notes"},
    {"Beta", "Say \"Hi\"", "beta.example", "Beta's notes"},
};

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

void type(QWidget* box, const QString& text) {
    box->setFocus();
    QTest::keyClicks(box, text);
}

// Fills the results with one row, as a poll or an opened results file would.
void addResultRow(TTidemarkForm& form) {
    ResultsModel& results = form.results();
    results.beginUpdate();
    const int row = results.cell(0, results.rowCount() - 1).empty()
                        ? results.rowCount() - 1
                        : (results.addRow(), results.rowCount() - 1);
    results.setCell(0, row, "12/12/2026");
    results.setCell(1, row, "3");
    results.setCell(2, row, "1");
    results.endUpdate();
    form.UpdateResultsMenus();
}

bool resultsCommandsEnabled(const TTidemarkForm& form) {
    return form.ClearResults2->isEnabled() && form.Save2->isEnabled() && form.Print2->isEnabled() &&
           form.PageSetup2->isEnabled() && form.Preview2->isEnabled() && form.Export2->isEnabled();
}

int resultRows(TTidemarkForm& form) {
    const ResultsModel& results = form.results();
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
            TempDir built;
            demo::buildDemoScriptTable(binaryDir() / "tools/tidemark-tablebuilder",
                                       sourceDir() / "tools/demo/se3-demo.json",
                                       "http://127.0.0.1:9", built.path(),
                                       HiveOptions().tablePassword);
            writeScriptArchives(built.path(), server / "scripts");
        }
        PyFtpServer ftp(server.path());
        Installation installation(HiveOptions{.ftpPort = ftp.port()});
        TMessageForm::setNextAnswer(mrOk);
        closeModalWindowsAfter(20000);
        const auto form = showMainWindow();
        const auto asked = TMessageForm::takeShownRequests();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].caption, QStringLiteral("Warning"));
        QCOMPARE(asked[0].buttonKind, static_cast<int>(mbOKCancel));
        QVERIFY(asked[0].message.startsWith(
            QStringLiteral("<P align=\"center\">Tidemark will need search engine scripts")));
        QVERIFY(asked[0].message.contains(QStringLiteral("\">Support</a><BR>Click \"OK\" to "
                                                         "continue.</P>")));
        QVERIFY(form->startUpAccepted());
        QVERIFY(std::filesystem::exists(installation.data() / "SE3.DAT"));
        QCOMPARE(form->ListBox1->count(), 5);
        QCOMPARE(form->ListBox1->item(0)->text(), QStringLiteral("Aurora Search (demo)"));
    }

    void declinedDownloadOpensTheWindowWithEmptyListsAfterTheTablesError() {
        Installation installation;
        TMessageForm::setNextAnswer(mrCancel);
        MessageBox::setNextAnswer(QMessageBox::Ok);
        const auto form = showMainWindow();
        QCOMPARE(TMessageForm::takeShownRequests().size(), 1);
        QVERIFY(form->startUpAccepted());
        const auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, QStringLiteral("Tidemark"));
        QCOMPARE(shown[0].icon, QMessageBox::Critical);
        QCOMPARE(form->ComboBox1->count(), 0);
        QCOMPARE(form->ListBox1->count(), 0);
        QVERIFY(!form->JvXPButton1->isEnabled());
        QVERIFY(form->JvXPButton3->isEnabled());
    }

    void downloadThatBringsNoScriptsWarnsAndEndsTheStart() {
        TempDir server;
        std::filesystem::create_directories(server / "scripts");
        PyFtpServer ftp(server.path());
        Installation installation(HiveOptions{.ftpPort = ftp.port()});
        TMessageForm::setNextAnswer(mrOk);
        TMessageForm::setNextAnswer(mrOk);
        closeModalWindowsAfter(20000);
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
        std::filesystem::create_directories(installation.data() / "SE3.DAT");
        TMessageForm::setNextAnswer(mrCancel);
        MessageBox::setNextAnswer(QMessageBox::Ok);
        const auto form = showMainWindow();
        QCOMPARE(TMessageForm::takeShownRequests().size(), 1);
        QCOMPARE(MessageBox::takeShown().size(), 1);
    }

    void windowListsTheEnginesByNameWithoutCaseAndTheCountries() {
        Installation installation;
        installation.writeEngines(smallEngines);
        const auto form = showMainWindow();
        QCOMPARE(form->windowTitle(), QStringLiteral("Veltrami Tidemark"));
        QCOMPARE(comboEntries(form->ComboBox1), QStringList({"All", "Demo North", "Say \"Hi\""}));
        QCOMPARE(listed(form->ListBox1), QStringList({"alpha", "Beta", "Gamma"}));
        QCOMPARE(form->selectedEngines(), QStringList({"alpha"}));
        QVERIFY(form->HTMLabel1->text().contains(QStringLiteral("http://alpha.example/")));
        QVERIFY(form->HTMLabel1->text().contains(QStringLiteral(">alpha</a>")));
        QCOMPARE(form->DBMemo1->toPlainText(), QStringLiteral("Alpha's notes"));
        QCOMPARE(form->Label31->text(), TTidemarkForm::defaultStatusText());
        QVERIFY(form->LUCombo1->lineEdit()->hasFocus());
        QVERIFY(!form->JvXPButton1->isEnabled());
        QVERIFY(!form->JvXPButton2->isEnabled());
        QVERIFY(!resultsCommandsEnabled(*form));
        QVERIFY(form->Open2->isEnabled());
        QVERIFY(!saveScreenshot(form.get(), QStringLiteral("main-window-empty")).isEmpty());
    }

    void filterNarrowsTheListAndACountryWithAQuoteFiltersAsItReads() {
        Installation installation;
        installation.writeEngines(smallEngines);
        const auto form = showMainWindow();
        form->ComboBox1->setCurrentIndex(2);
        QCOMPARE(listed(form->ListBox1), QStringList({"Beta"}));
        QCOMPARE(form->selectedEngines(), QStringList({"Beta"}));
        form->ComboBox1->setCurrentIndex(1);
        QCOMPARE(listed(form->ListBox1), QStringList({"alpha", "Gamma"}));
        form->ComboBox1->setCurrentIndex(0);
        QCOMPARE(listed(form->ListBox1), QStringList({"alpha", "Beta", "Gamma"}));
    }

    void focusedEngineLinkOpensOnlyATargetWithAScheme() {
        Installation installation;
        installation.writeEngines(smallEngines);
        const auto form = showMainWindow();
        QList<QUrl> opened;
        LinkOpener::setTestRecorder([&](const QUrl& url) { opened << url; });
        QVERIFY(clickLinkIn(form->HTMLabel1, [&] { return !opened.isEmpty(); }));
        QCOMPARE(opened.value(0), QUrl(QStringLiteral("http://alpha.example/")));
        // Beta's home page has no scheme: its name shows, a click opens nothing.
        form->ListBox1->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
        QVERIFY(form->HTMLabel1->text().contains(QStringLiteral(">Beta</a>")));
        QCOMPARE(form->DBMemo1->toPlainText(), QStringLiteral("Beta's notes"));
        opened.clear();
        QVERIFY(!clickLinkIn(form->HTMLabel1, [&] { return !opened.isEmpty(); }));
    }

    void goNeedsAnEngineATermAUrlAndADepthOfAtLeastOne() {
        Installation installation;
        installation.writeEngines(smallEngines);
        const auto form = showMainWindow();
        QPushButton* go = form->JvXPButton1;
        type(form->LUCombo1->lineEdit(), QStringLiteral("blue widgets"));
        QVERIFY(!go->isEnabled());
        type(form->LUCombo2->lineEdit(), QStringLiteral("example.com"));
        QVERIFY(go->isEnabled());

        struct Case {
            const char* depth;
            bool enabled;
        };
        for (const Case& depthCase : {Case{"0", false}, Case{"abc", true}, Case{"-3", false},
                                      Case{"12345", true}, Case{"1", true}}) {
            form->AdvSpinEdit1->editor()->setText(QLatin1String(depthCase.depth));
            QVERIFY2(go->isEnabled() == depthCase.enabled, depthCase.depth);
        }
        // A term of blanks counts as text; clearing the term or the URL turns Go off.
        form->LUCombo1->setEditText(QStringLiteral("  "));
        QVERIFY(go->isEnabled());
        form->LUCombo1->setEditText(QString());
        QVERIFY(!go->isEnabled());
        form->LUCombo1->setEditText(QStringLiteral("blue"));
        form->LUCombo2->setEditText(QString());
        QVERIFY(!go->isEnabled());
        form->LUCombo2->setEditText(QStringLiteral("example.com"));
        QVERIFY(go->isEnabled());
        // Ctrl-clicking the only selected engine away: Go off, link and notes keep the engine.
        QTest::mouseClick(form->ListBox1->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          form->ListBox1->visualItemRect(form->ListBox1->item(0)).center());
        QVERIFY(form->selectedEngines().isEmpty());
        QVERIFY(!go->isEnabled());
        QVERIFY(form->HTMLabel1->text().contains(QStringLiteral(">alpha</a>")));
        // A filter change reselects the first entry, but Go waits for the next input change.
        form->ComboBox1->setCurrentIndex(1);
        QCOMPARE(form->selectedEngines(), QStringList({"alpha"}));
        QVERIFY(!go->isEnabled());
        QTest::keyClick(form->LUCombo1->lineEdit(), Qt::Key_S);
        QVERIFY(go->isEnabled());
    }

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
        QCOMPARE(form->AdvSpinEdit1->text(), QStringLiteral("100"));
        form->AdvSpinEdit1->setFocus();
        form->AdvSpinEdit1->editor()->selectAll();
        if (typed.isEmpty())
            QTest::keyClick(form->AdvSpinEdit1->editor(), Qt::Key_Delete);
        else
            QTest::keyClicks(form->AdvSpinEdit1->editor(), typed);
        QCOMPARE(form->AdvSpinEdit1->text(), typed);
        form->LUCombo1->setFocus();
        QCOMPARE(form->AdvSpinEdit1->text(), left);
    }

    void depthBoxStepsByOneAndByTenWithinItsRange() {
        Installation installation;
        installation.writeEngines(smallEngines);
        const auto form = showMainWindow();
        DepthSpinEdit* depth = form->AdvSpinEdit1;
        depth->setFocus();
        QTest::keyClick(depth, Qt::Key_Up);
        QCOMPARE(depth->text(), QStringLiteral("101"));
        QTest::keyClick(depth, Qt::Key_PageDown);
        QCOMPARE(depth->text(), QStringLiteral("91"));
        depth->setValue(9995);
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
        HistoryComboBox* term = form->LUCombo1;
        for (int i = 1; i <= 16; ++i) {
            term->setEditText(QStringLiteral("term %1").arg(i));
            form->LUCombo2->setFocus();
            term->setFocus();
        }
        QCOMPARE(term->count(), 15);
        QCOMPARE(term->itemText(0), QStringLiteral("term 16"));
        QCOMPARE(term->itemText(14), QStringLiteral("term 2"));
        term->setEditText(QStringLiteral("TERM 16"));
        form->LUCombo2->setFocus();
        QCOMPARE(term->count(), 15); // the same text in other letters is no new entry
        term->setFocus();
        term->lineEdit()->clear();
        QTest::keyClicks(term->lineEdit(), QStringLiteral("TERM 1"));
        QCOMPARE(term->currentText(), QStringLiteral("TERM 16"));
        QCOMPARE(term->lineEdit()->selectedText(), QStringLiteral("6"));
    }

    void statusBandShowsTheHintOfTheControlUnderTheMouse() {
        Installation installation;
        installation.writeEngines(smallEngines);
        const auto form = showMainWindow();
        QStatusTipEvent tip(form->JvXPButton2->statusTip());
        QApplication::sendEvent(form->JvXPButton2, &tip);
        QCOMPARE(form->Label31->text(), QStringLiteral("Abort current operation."));
        QStatusTipEvent none{QString()};
        QApplication::sendEvent(form->JvXPButton2, &none);
        QCOMPARE(form->Label31->text(), TTidemarkForm::defaultStatusText());
        QVERIFY(form->LUCombo2->statusTip().endsWith(
            QStringLiteral("ie \"example.com\", not \"http://www.example.com\".")));
    }

    void tabLeadsThroughTheInputsInTheirOrder() {
        Installation installation;
        installation.writeEngines(smallEngines);
        const auto form = showMainWindow();
        form->LUCombo1->setEditText(QStringLiteral("term"));
        form->LUCombo2->setEditText(QStringLiteral("url"));
        QVERIFY(form->JvXPButton1->isEnabled());
        const QList<QWidget*> order = {form->AdvSpinEdit1, form->LUCombo2, form->JvXPCheckbox1,
                                       form->JvXPButton1, form->JvXPButton3};
        form->LUCombo1->setFocus();
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            QVERIFY2(focused == next || next->isAncestorOf(focused),
                     qPrintable(next->objectName()));
        }
    }

    void statusBandKeepsItsTextWhileTheAboutBoxIsOpen() {
        Installation installation;
        installation.writeEngines(smallEngines);
        const auto form = showMainWindow();
        QString during;
        onNextModal([&](QWidget* about) {
            QStatusTipEvent tip(form->JvXPButton2->statusTip());
            QApplication::sendEvent(form->JvXPButton2, &tip);
            during = form->Label31->text();
            about->close();
        });
        form->About2->trigger();
        QCOMPARE(during, TTidemarkForm::defaultStatusText());
        QStatusTipEvent tip(form->JvXPButton2->statusTip());
        QApplication::sendEvent(form->JvXPButton2, &tip);
        QCOMPARE(form->Label31->text(), QStringLiteral("Abort current operation."));
    }

    void textDroppedOnTheTermOrUrlBoxReplacesItsText() {
        Installation installation;
        installation.writeEngines(smallEngines);
        const auto form = showMainWindow();
        form->LUCombo1->setEditText(QStringLiteral("old term"));
        auto* mime = new QMimeData;
        mime->setText(QStringLiteral("dropped term"));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form->LUCombo1->lineEdit(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form->LUCombo1->lineEdit(), &drop);
        QCOMPARE(form->LUCombo1->currentText(), QStringLiteral("dropped term"));
        delete mime;
    }

    void questionMarkAndF1OpenTheMainWindowsHelpTopic() {
        Installation installation;
        installation.writeEngines(smallEngines);
        for (const char* file : {"TD.HLP", "VELTRAMI.HLP"})
            std::filesystem::copy_file(sourceDir() / "help" / file, installation.root() / file);
        const auto form = showMainWindow();
        QTest::mouseClick(form->JvXPButton4, Qt::LeftButton);
        QVERIFY(HelpViewer::instance() != nullptr);
        QCOMPARE(HelpViewer::instance()->fileName(), QStringLiteral("TD.HLP"));
        QCOMPARE(HelpViewer::instance()->context(), 5);
        delete HelpViewer::instance();
        QApplication::setActiveWindow(form.get());
        QTest::keyClick(form->LUCombo1->lineEdit(), Qt::Key_F1);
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
            QTest::keyClick(update, Qt::Key_Escape);
        });
        QTest::mouseClick(form->JvXPButton3, Qt::LeftButton);
        QCOMPARE(updateContext, 680);
        QVERIFY(helpAboveUpdate);
        QCOMPARE(listed(form->ListBox1), QStringList({"alpha", "Beta", "Gamma"}));
    }

    void closingTheWindowEndsTheProgramWhileHelpIsOpen() {
        Installation installation;
        installation.writeEngines(smallEngines);
        std::filesystem::copy_file(sourceDir() / "help/TD.HLP", installation.root() / "TD.HLP");
        const auto form = showMainWindow();
        form->Help4->trigger();
        QVERIFY(HelpViewer::instance() != nullptr && HelpViewer::instance()->isVisible());
        QTimer::singleShot(0, form.get(), [&] { form->close(); });
        QTimer failsafe;
        connect(&failsafe, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        failsafe.start(5000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(HelpViewer::instance() == nullptr || !HelpViewer::instance()->isVisible());
    }

    void missingHelpFileIsToldInAMessage() {
        Installation installation;
        installation.writeEngines(smallEngines);
        const auto form = showMainWindow();
        MessageBox::setNextAnswer(QMessageBox::Ok);
        form->Help4->trigger();
        const auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].text.startsWith(QStringLiteral("The help file \"TD.HLP\" was not found")));
    }

    void pollOfTheDemoEngineWritesItsHitsIntoTheGrid() {
        demo::DemoSite site;
        demo::DemoServer server(site);
        Installation installation;
        installation.buildDemoTable(server.baseUrl());
        const auto form = showMainWindow();
        QCOMPARE(form->ListBox1->count(), 5);
        form->ListBox1->selectAll();
        form->LUCombo1->setEditText(QStringLiteral("blue widgets"));
        form->LUCombo2->setEditText(QStringLiteral("http://"));
        form->AdvSpinEdit1->setText(QStringLiteral("10"));
        QVERIFY(form->JvXPButton1->isEnabled());
        bool busySeen = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] { busySeen = busySeen || form->busy(); });
        watch.start(1);
        QTest::mouseClick(form->JvXPButton1, Qt::LeftButton);
        QVERIFY(busySeen);
        // Every result of the first pages holds "http://": each is a hit of its engine.
        QVERIFY(resultRows(*form) >= 5 * 10);
        QCOMPARE(form->AdvStringGrid1->model()->rowCount(), form->results().rowCount() - 1);
        QCOMPARE(form->AdvStringGrid1->model()->headerData(5, Qt::Horizontal).toString(),
                 QStringLiteral("Search Engine"));
        QCOMPARE(form->AdvStringGrid1->model()->index(0, 5).data().toString(),
                 QStringLiteral("Aurora Search (demo)"));
        QCOMPARE(form->JvSpecialProgress1->text(), QStringLiteral("Done... 100%"));
        QVERIFY(form->JvXPButton1->isEnabled());
        QVERIFY(!form->JvXPButton2->isEnabled());
        QVERIFY(resultsCommandsEnabled(*form));
        QVERIFY(!form->busy());
        QVERIFY(saveScreenshot(form.get(), QStringLiteral("main-window-after-poll")).size() > 0);
    }

    void enterInATextBoxRunsGoAndEscClosesTheWindow() {
        demo::DemoSite site;
        demo::DemoServer server(site);
        Installation installation;
        installation.buildDemoTable(server.baseUrl());
        const auto form = showMainWindow();
        // Enter with Go disabled does nothing.
        form->LUCombo1->setFocus();
        QTest::keyClick(form->LUCombo1->lineEdit(), Qt::Key_Return);
        QCOMPARE(resultRows(*form), 0);
        form->LUCombo1->setEditText(QStringLiteral("blue widgets"));
        form->LUCombo2->setEditText(QStringLiteral("http://"));
        form->AdvSpinEdit1->setFocus();
        // The depth box has not been left: the run takes the value as typed (0 would have turned
        // Go off); depth 3 ends after the first page of ten results, every one a hit.
        form->AdvSpinEdit1->editor()->setText(QStringLiteral("3"));
        QTest::keyClick(form->AdvSpinEdit1->editor(), Qt::Key_Return);
        QCOMPARE(resultRows(*form), 10);
        QCOMPARE(form->JvSpecialProgress1->text(), QStringLiteral("Done... 100%"));
        // Enter on the ticked check box runs Go too and leaves the box as it was.
        form->JvXPCheckbox1->setFocus();
        QTest::keyClick(form->JvXPCheckbox1, Qt::Key_Return);
        QCOMPARE(resultRows(*form), 20);
        QVERIFY(form->JvXPCheckbox1->isChecked());
        // Enter on a focused button clicks that button instead of Go.
        form->JvXPButton6->setFocus();
        QList<QUrl> opened;
        LinkOpener::setTestRecorder([&](const QUrl& url) { opened << url; });
        QTest::keyClick(form->JvXPButton6, Qt::Key_Return);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(resultRows(*form), 20);
        QVERIFY(form->isVisible());
        QTest::keyClick(form->LUCombo2->lineEdit(), Qt::Key_Escape);
        QVERIFY(!form->isVisible());
        QVERIFY(form->closing());
    }

    void ctrlCInTheTermBoxClearsResultsWhileThereAreAny() {
        Installation installation;
        installation.writeEngines(smallEngines);
        const auto form = showMainWindow();
        form->LUCombo1->setEditText(QStringLiteral("copied text"));
        form->LUCombo1->lineEdit()->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("before"));
        // No results: Clear Results is off and the box copies as usual.
        QTest::keyClick(form->LUCombo1->lineEdit(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("copied text"));
        addResultRow(*form);
        QVERIFY(resultsCommandsEnabled(*form));
        QApplication::clipboard()->setText(QStringLiteral("before"));
        // Ctrl+V runs Preview while there are results: the box gets no paste.
        QApplication::clipboard()->setText(QStringLiteral(" pasted"));
        form->LUCombo1->lineEdit()->end(false);
        QString previewTitle;
        onNextModal([&](QWidget* preview) {
            previewTitle = preview->windowTitle();
            preview->close();
        });
        QTest::keyClick(form->LUCombo1->lineEdit(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(previewTitle, QStringLiteral("Preview"));
        // The main window is active again once the preview has gone.
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->LUCombo1->lineEdit()->setFocus();
        QCOMPARE(form->LUCombo1->currentText(), QStringLiteral("copied text"));
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(form->LUCombo1->lineEdit(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(resultRows(*form), 0);
        QCOMPARE(form->AdvStringGrid1->model()->rowCount(), 1);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        QVERIFY(!resultsCommandsEnabled(*form));
        QVERIFY(form->isVisible());
    }

    void stopEnablesTheResultsCommandsAtOnceAndEndsTheRun() {
        demo::DemoSite site;
        site.setSlowMillis(600);
        demo::DemoServer server(site);
        Installation installation;
        installation.buildDemoTable(server.baseUrl());
        const auto form = showMainWindow();
        addResultRow(*form);
        form->ListBox1->selectAll();
        form->LUCombo1->setEditText(QStringLiteral("blue widgets"));
        form->LUCombo2->setEditText(QStringLiteral("nowhere.invalid"));
        form->AdvSpinEdit1->setText(QStringLiteral("9999"));
        site.scheduleFailures("aurora", {demo::FailureKind::Slow});
        bool enabledDuringRun = false;
        bool stopWasEnabled = false;
        bool busyStateRight = false;
        QTimer::singleShot(200, [&] {
            const QList<QWidget*> inputs = {
                form->JvXPButton1, form->JvXPButton3,  form->JvXPButton5,
                form->ComboBox1,   form->ListBox1,     form->LUCombo1,
                form->LUCombo2,    form->AdvSpinEdit1, form->JvXPCheckbox1};
            busyStateRight =
                std::none_of(inputs.begin(), inputs.end(),
                             [](const QWidget* widget) { return widget->isEnabled(); }) &&
                !form->Open2->isEnabled() && form->JvXPButton4->isEnabled() &&
                form->JvXPButton6->isEnabled() && form->Help4->isEnabled() &&
                form->About2->isEnabled() && form->Exit2->isEnabled() && form->Delete2->isEnabled();
            stopWasEnabled = form->JvXPButton2->isEnabled();
            QVERIFY(!resultsCommandsEnabled(*form));
            QTest::mouseClick(form->JvXPButton2, Qt::LeftButton);
            enabledDuringRun = resultsCommandsEnabled(*form) && form->busy();
        });
        QElapsedTimer clock;
        clock.start();
        form->JvXPButton1Click();
        QVERIFY(busyStateRight);
        QVERIFY(stopWasEnabled);
        QVERIFY(enabledDuringRun);
        QVERIFY(form->LUCombo1->isEnabled() && form->Open2->isEnabled());
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(!form->busy());
        QVERIFY(!form->JvXPButton2->isEnabled());
        QVERIFY(form->JvXPButton1->isEnabled());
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
        reply.pieces = {"HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n<", "h"};
        reply.pauseMs = 1000; // a byte a second, so no read timeout ever strikes
        trickle.reply(reply);
        Installation installation(HiveOptions{.readTimeoutMs = 60000});
        installation.buildDemoTable(trickle.url(""));
        const auto form = showMainWindow();
        form->LUCombo1->setEditText(QStringLiteral("blue widgets"));
        form->LUCombo2->setEditText(QStringLiteral("example.com"));
        bool screenshot = false;
        bool closedWhilePolling = false;
        QElapsedTimer sinceClose;
        // The program's own loop runs: Go starts in it, and the close comes while the run waits.
        QTimer::singleShot(0, form.get(), [&] { form->JvXPButton1Click(); });
        QTimer::singleShot(700, [&] {
            // The Close button is off during a run; Exit, Esc and the close box are not.
            closedWhilePolling = form->polling() && form->JvXPButton2->isEnabled() &&
                                 !form->JvXPButton5->isEnabled() && form->Exit2->isEnabled();
            if (how == QLatin1String("close box"))
                screenshot =
                    !saveScreenshot(form.get(), QStringLiteral("main-window-during-run")).isEmpty();
            sinceClose.start();
            if (how == QLatin1String("Esc"))
                QTest::keyClick(form->LUCombo1->lineEdit(), Qt::Key_Escape);
            else if (how == QLatin1String("Exit"))
                form->Exit2->trigger();
            else
                form->close();
        });
        QTimer failsafe;
        failsafe.setSingleShot(true);
        connect(&failsafe, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        failsafe.start(10000);
        QCOMPARE(QApplication::exec(), 0);
        const qint64 afterClose = sinceClose.elapsed();
        QVERIFY(closedWhilePolling);
        QVERIFY(screenshot || how != QLatin1String("close box"));
        QVERIFY2(afterClose < 1000, qPrintable(QString::number(afterClose)));
        QVERIFY(form->closing());
        QVERIFY(!form->isVisible());
        QVERIFY(!form->SE3Table.active());
        QVERIFY(!form->polling());
        QCOMPARE(trickle.requests().size(), 1u);
    }

    void wrongTablePasswordShowsTheTablesErrorOnceAndTheWindowOpensEmpty() {
        Installation installation(HiveOptions{.tablePassword = "not the password"});
        writeTable(installation.data(), script_table::definition(), {},
                   std::string("window test password"));
        MessageBox::setNextAnswer(QMessageBox::Ok);
        const auto form = showMainWindow();
        const auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QMessageBox::Critical);
        QVERIFY(!shown[0].text.isEmpty());
        QCOMPARE(form->ListBox1->count(), 0);
        QVERIFY(!form->JvXPButton1->isEnabled());
    }

    void emptyTableShowsOnlyAllAndLeavesGoOff() {
        Installation installation;
        installation.writeEngines({});
        const auto form = showMainWindow();
        QCOMPARE(comboEntries(form->ComboBox1), QStringList({"All"}));
        QCOMPARE(form->ListBox1->count(), 0);
        form->LUCombo1->setEditText(QStringLiteral("term"));
        form->LUCombo2->setEditText(QStringLiteral("url"));
        QVERIFY(!form->JvXPButton1->isEnabled());
    }

    void closingWritesTheResultsFolderBackAndAFailingWriteStillCloses() {
        Installation installation;
        installation.writeEngines(smallEngines);
        {
            const auto form = showMainWindow();
            form->fileLocations().TDExportFolder = "/somewhere/else";
            form->close();
            QVERIFY(!form->isVisible());
        }
        Registry registry;
        QVERIFY(registry.OpenKey("Software\\Veltrami\\File Locations"));
        QCOMPARE(registry.ReadString("TDExportFolder"), std::string("/somewhere/else"));
        registry.CloseKey();

        const auto form = showMainWindow();
        // The key has gone since the start, so the value cannot be stored.
        writeFile(installation.hivePath(), "REGEDIT4\n\n[Software\\Veltrami\\Network]\n");
        MessageBox::setNextAnswer(QMessageBox::Ok);
        form->close();
        QVERIFY(!form->isVisible());
        const auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("Failed to set data for 'TDExportFolder'"));
    }
};

int main(int argc, char** argv) {
    TidemarkApplication application(argc, argv);
    TestTidemarkForm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_TidemarkForm.moc"
