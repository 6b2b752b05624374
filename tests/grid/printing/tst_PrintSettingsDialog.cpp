/*
 * Tests the print settings dialog and the INI load and save functions behind it. Each test builds
 * a PrintSettingsDialog or calls loadPrintSettings or savePrintSettings directly, then checks what
 * the pages show, what settings() returns, or what ends up in the file. Written files are read
 * back by a separate python3 configparser process, so the format is checked by a reader other than
 * the program's own. File dialogs and message boxes take queued test answers (setNextFileName,
 * setNextAnswer), and cleanup clears these after every test so that no unused answer carries into
 * the next test.
 */
#include "dialogs/FileDialog.h"
#include "dialogs/MessageBox.h"
#include "grid/PrintSettings.h"
#include "grid/printing/PrintSettingsDialog.h"
#include "platform/Exceptions.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/QtLocales.h"
#include "tests/support/TestPaths.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace tidemark;

namespace {

// Settings unlike the defaults in every page.
PrintSettings changedSettings() {
    // Each field here is set away from its default, so a page that drops or swaps a value fails
    // the round-trip tests. The margins also show the unit: 254 appears as 1.000 in below, so one
    // unit is 1/254 inch, a tenth of a millimetre.
    PrintSettings s;
    s.borders = BorderLines::Double;
    s.borderStyle = BorderStyle::Dot;
    s.centered = false;
    s.repeatHeaderRow = false;
    s.autoSizeColumns = false;
    s.fitToPage = FitToPage::Always;
    s.jobName = QStringLiteral("Ranks");
    s.cellFont = PrintFont{QStringLiteral("DejaVu Serif"), 10.5, false, true};
    s.footerFont = PrintFont{QStringLiteral("DejaVu Sans"), 7, true, false};
    s.datePosition = PrintPosition::BottomLeft;
    s.dateFormat = QStringLiteral("yyyy-MM-dd");
    s.timePosition = PrintPosition::BottomRight;
    s.timeFormat = QStringLiteral("hh:nn:ss");
    s.titlePosition = PrintPosition::TopCenter;
    s.title = QStringLiteral("Tidemark\nWeekly ranks");
    s.pageNumberPosition = PrintPosition::TopRight;
    s.pageNumberSeparator = QStringLiteral(" of ");
    s.pagePrefix = QStringLiteral("Page ");
    s.pageSuffix = QStringLiteral(".");
    s.topMargin = 100;
    s.bottomMargin = 33;
    s.leftMargin = 254;
    s.rightMargin = 1;
    s.titleSpacing = 20;
    s.columnSpacing = 5;
    s.rowSpacing = 7;
    s.orientation = QPageLayout::Landscape;
    return s;
}

// The INI file as Python's own reader sees it: "KEY=value" lines of one section.
QStringList pythonReads(const QString& path, const QString& section) {
    // The file is read by another interpreter. Interpolation is off so a '%' in a value stays
    // literal, and optionxform=str keeps the case of keys, so 'TOPSIZE' is matched as written
    // instead of lower-cased. Each entry of the named section becomes one 'key=value' line, and
    // blank lines are dropped.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import configparser,sys\n"
                                 "c=configparser.ConfigParser(interpolation=None)\n"
                                 "c.optionxform=str\n"
                                 "c.read(sys.argv[1])\n"
                                 "for k,v in c[sys.argv[2]].items(): print(k+'='+v)\n"),
                  path, section});
    // Waits up to 20 seconds. If Python fails or the section is missing, stdout is empty and the
    // caller's contains() checks fail instead of anything being thrown here.
    python.waitForFinished(20000);
    return QString::fromUtf8(python.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestPrintSettingsDialog final : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function, because file names and message-box answers left unused by
    // one test would otherwise answer the next test's dialogs.
    void cleanup() {
        FileDialog::resetTestHooks();
        MessageBox::resetTestHooks();
    }

    // Lengths and font sizes are written as every other number of the program is, in Latin digits
    // with a decimal point, whatever language the desktop has.
    void lengthsAndSizesAreDecimalTextUnderEveryLocale() {
        const test::DefaultLocaleGuard guard;
        for (const QLocale& locale : test::everyQtLocale()) {
            QLocale::setDefault(locale);
            // Each dialog is built after setDefault, so its spin boxes are created under that
            // locale. The expected list is the same for every locale, so the text never switches
            // to local digits or a decimal comma.
            const PrintSettingsDialog dialog(changedSettings());
            QStringList shown;
            // Page 2 is the Fonts tab and page 6 the Margins tab, as the tab order checked below
            // shows. Fonts show points with one decimal, and 10.5 and 7 come from cellFont and
            // footerFont. Margins show inches with three decimals: a top margin of 100 units is
            // 100/254 = 0.3937, shown as 0.394 in, and a right margin of 1 unit is 0.0039, shown
            // as 0.004 in.
            for (int page : {2, 6})
                for (auto* box : dialog.pages()->widget(page)->findChildren<QDoubleSpinBox*>())
                    shown << box->text();
            const QStringList expected{"10.5 pt",  "12.0 pt",  "12.0 pt",  "7.0 pt",
                                       "0.394 in", "0.130 in", "1.000 in", "0.004 in"};
            // The failure message names the locale and the shown texts, so a single failing locale
            // among many can be found.
            QVERIFY2(shown == expected, qPrintable(locale.name() + ": " + shown.join(", ")));
        }
    }

    void showsEveryPageAndLengthsInInches() {
        PrintSettingsDialog dialog(PrintSettings{});
        QStringList names;
        for (int page = 0; page < dialog.pages()->count(); ++page)
            names << dialog.pages()->tabText(page);
        // The tab order matters, because other tests reach pages by index: 2 for Fonts and 6 for
        // Margins.
        QCOMPARE(names, (QStringList{"Borders", "General", "Fonts", "Date and time", "Title",
                                     "Pages", "Margins", "Spacing", "Orientation"}));
        QCOMPARE(dialog.saveButton()->text(), QStringLiteral("&Save settings"));
        QCOMPARE(dialog.loadButton()->text(), QStringLiteral("&Load settings"));
        QStringList margins;
        for (auto* box : dialog.pages()->widget(6)->findChildren<QDoubleSpinBox*>())
            margins << box->text();
        // These are the default margins in inches. 0.201 in is about 51 units (51/254 = 0.2008),
        // which is the value the round-trip check below uses.
        QCOMPARE(margins, (QStringList{"0.201 in", "0.098 in", "0.500 in", "0.500 in"}));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The Margins tab is made current before the screenshot so that the image shows that page.
        dialog.pages()->setCurrentIndex(6);
        tidemark::test::saveScreenshot(&dialog, QStringLiteral("print-settings-margins"));
    }

    void pagesGiveBackWhatTheyShow_data() {
        QTest::addColumn<int>("which");
        QTest::newRow("program's settings") << 0;
        QTest::newRow("every setting changed") << 1;
    }
    void pagesGiveBackWhatTheyShow() {
        QFETCH(int, which);
        const PrintSettings settings = which == 0 ? PrintSettings{} : changedSettings();
        PrintSettingsDialog dialog(settings);
        // settings() reads each value back from the widgets, so equality shows that every page
        // stores what it was given. Row 0 checks the defaults and row 1 the changed values.
        QCOMPARE(dialog.settings(), settings);
        // inchesOf and tenthsOf must invert each other on whole units: 51 becomes 0.2008 in and
        // then 51 again. If a unit were lost here, saved margins would drift by a tenth of a
        // millimetre on every round trip.
        QCOMPARE(PrintSettingsDialog::tenthsOf(PrintSettingsDialog::inchesOf(51)), 51);
    }

    void cancelKeepsTheSettingsAndOkTakesThem() {
        // One pass rejects and one accepts the same edits, so only the dialog's result decides
        // whether settings is written.
        for (const bool confirm : {false, true}) {
            PrintSettings settings;
            // edit() runs the dialog modally. The hook queued here runs when the dialog opens,
            // makes the edits and closes it, so the test never blocks.
            tidemark::test::onNextModal([confirm](QWidget* modal) {
                auto* dialog = qobject_cast<PrintSettingsDialog*>(modal);
                QVERIFY(dialog != nullptr);
                dialog->findChild<QRadioButton*>(QStringLiteral("bordersNone"))->setChecked(true);
                // Every Margins box is set to 1.0 inch, which accepting stores as 254 units, as
                // checked on topMargin below.
                for (auto* box : dialog->pages()->widget(6)->findChildren<QDoubleSpinBox*>())
                    box->setValue(1.0);
                confirm ? dialog->accept() : dialog->reject();
            });
            const bool changed = PrintSettingsDialog::edit(settings, nullptr);
            // edit returns true only when the dialog is accepted. On reject, settings must still
            // equal the defaults it started with.
            QCOMPARE(changed, confirm);
            if (confirm) {
                QCOMPARE(settings.borders, BorderLines::None);
                QCOMPARE(settings.topMargin, 254);
            } else {
                QCOMPARE(settings, PrintSettings{});
            }
        }
    }

    void savedSettingsLoadBackAndKeepOtherSections() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("print.ini"));
        {
            // This file has an unrelated section and a stale key in the print section, with CRLF
            // line ends. Saving must keep the unrelated section and drop the stale key.
            QFile existing(path);
            QVERIFY(existing.open(QIODevice::WriteOnly));
            existing.write("[Other]\r\nKeep=this\r\n[PRINTSETTINGS]\r\nStale=1\r\n");
        }
        PrintSettingsDialog saver(changedSettings());
        // Each click opens a file dialog that takes the next queued name. One name is queued per
        // click, three in all.
        FileDialog::setNextFileName(path);
        saver.saveButton()->click();

        // TOPSIZE=100 is topMargin stored as plain units, and ORIENTATION=1 is how Landscape is
        // written.
        const QStringList values = pythonReads(path, QStringLiteral("PRINTSETTINGS"));
        QVERIFY2(values.contains(QStringLiteral("TOPSIZE=100")), qPrintable(values.join(' ')));
        // Blanks at the ends are kept between quotes, which the profile reader removes.
        QVERIFY(values.contains(QStringLiteral("PAGENUMSEP=\" of \"")));
        QVERIFY(values.contains(QStringLiteral("ORIENTATION=1")));
        // The print section is rewritten as a whole, so a key the program does not write does not
        // survive.
        QVERIFY(!values.contains(QStringLiteral("Stale=1")));
        QCOMPARE(pythonReads(path, QStringLiteral("Other")),
                 QStringList{QStringLiteral("Keep=this")});

        PrintSettingsDialog loader(PrintSettings{});
        FileDialog::setNextFileName(path);
        loader.loadButton()->click();
        const PrintSettings expected = changedSettings();
        // Loading into a dialog built from defaults must give back every changed value, including
        // the two-line title and the quoted separator.
        QCOMPARE(loader.settings(), expected);

        // Cancelled file dialogs change nothing.
        FileDialog::setNextFileName(QString());
        loader.loadButton()->click();
        QCOMPARE(loader.settings(), expected);
        // Three queued answers were taken: the save, the load and the cancelled load.
        QCOMPARE(FileDialog::answeredFromQueue(), 3);
    }

    void unreadableValuesKeepTheirSettings() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("odd.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The section and keys are lower or mixed case here but upper case in written files, so
        // matching ignores case. Values that cannot be used leave the passed-in default in place:
        // borders=7, topsize=-3 and CellFontSize=x change nothing.
        file.write("[printsettings]\nborders=7\ntopsize=-3\n LeftSize = \"200\" \nCellFontSize=x\n"
                   "TitleLines=2\nTitle1=A\nOrientation=1\nOrientation=0\n");
        file.close();
        // For LeftSize, the blanks around the key and the value are stripped, and so are the
        // quotes around 200, giving 200. TitleLines=2 with only Title1 present gives 'A' plus an
        // empty second line. Of the two Orientation keys, the first one, 1 (Landscape), is used.
        const PrintSettings loaded = loadPrintSettings(path, PrintSettings{});
        PrintSettings expected;
        expected.leftMargin = 200;
        expected.title = QStringLiteral("A\n");
        expected.orientation = QPageLayout::Landscape;
        QCOMPARE(loaded, expected);
        // A missing file is an error, not a silent fall-back to the given defaults.
        QVERIFY_THROWS_EXCEPTION(EFileError, loadPrintSettings(folder.filePath("missing.ini"), {}));
    }

    // As an editor does: the link stays and its target gets the settings.
    void savingThroughASymbolicLinkWritesItsTarget() {
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("real")));
        const QString real = folder.filePath(QStringLiteral("real/print.ini"));
        const QString link = folder.filePath(QStringLiteral("print.ini"));
        // The link target is relative, so it points into real/ from the folder that holds the
        // link.
        QVERIFY(QFile::link(QStringLiteral("real/print.ini"), link));
        savePrintSettings(changedSettings(), link);
        // The path is still a link after saving, so the save did not replace the link with a plain
        // file.
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(pythonReads(real, QStringLiteral("PRINTSETTINGS"))
                    .contains(QStringLiteral("TOPSIZE=100")));
        // Afterwards real/ holds only print.ini, so the write leaves no second file beside the
        // target.
        QCOMPARE(QDir(folder.filePath(QStringLiteral("real")))
                     .entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{QStringLiteral("print.ini")});
    }

    void aReadOnlyFileIsRefusedByName() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("print.ini"));
        tidemark::test::writeFile(path.toStdString(), "[Other]\r\nKeep=this\r\n");
        // Only the owner and group may read, so the save must fail.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        try {
            savePrintSettings(changedSettings(), path);
            QFAIL("a read-only file was replaced");
        } catch (const Exception& error) {
            // The error message has to name the refused file.
            QVERIFY2(QString::fromStdString(error.message()).contains(path),
                     error.message().c_str());
        }
        // The refused save left the file's contents as they were.
        QCOMPARE(pythonReads(path, QStringLiteral("Other")),
                 QStringList{QStringLiteral("Keep=this")});
    }

    void textsComeBackAsTheyWereWritten_data() {
        QTest::addColumn<QString>("title");
        // Each row holds something a plain INI value would lose: leading or trailing blanks,
        // surrounding quotes, or several lines that mix these.
        QTest::newRow("indented line") << QStringLiteral("  Indented line");
        QTest::newRow("quoted") << QStringLiteral("\"Quoted\"");
        QTest::newRow("single quotes") << QStringLiteral("'single'");
        QTest::newRow("trailing blanks") << QStringLiteral("Ranks \t ");
        QTest::newRow("lines of each") << QStringLiteral("Tidemark\n  Indented\n\"Quoted\"\n");
    }
    void textsComeBackAsTheyWereWritten() {
        QFETCH(QString, title);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("print.ini"));
        PrintSettings settings;
        settings.title = title;
        // pagePrefix gets only the first line, so a single-line field goes through the same
        // quoting. For 'lines of each' that line is 'Tidemark'.
        settings.pagePrefix = title.section(QLatin1Char('\n'), 0, 0);
        savePrintSettings(settings, path);
        // Comparing the whole struct catches a change to title and to pagePrefix alike.
        QCOMPARE(loadPrintSettings(path, PrintSettings{}), settings);
    }

    void aFifoFolderOrDeviceIsRefusedAtOnce() {
        for (const auto& special : tidemark::test::hostileFileCases()) {
            QTemporaryDir folder;
            const QString path = folder.filePath(QStringLiteral("print.ini"));
            // Each case makes print.ini some kind of file other than a regular one.
            tidemark::test::makeHostileFile(path.toStdString(), special.kind);
            QString loadMessage;
            QString saveMessage;
            // Opening a FIFO for reading can block until a writer appears, so both calls run under
            // finishesWithoutHanging, and the case name becomes the failure message.
            QVERIFY2(tidemark::test::finishesWithoutHanging(
                         [&] {
                             loadMessage = QString::fromStdString(tidemark::test::messageOf(
                                 [&] { loadPrintSettings(path, PrintSettings{}); }));
                             saveMessage = QString::fromStdString(tidemark::test::messageOf(
                                 [&] { savePrintSettings(PrintSettings{}, path); }));
                         },
                         path.toStdString()),
                     special.name.c_str());
            // Save must report exactly the text that load does, 'Cannot read' included.
            const QString expected = QStringLiteral("Cannot read \"") + path +
                                     QStringLiteral("\": it is not a regular file.");
            QCOMPARE(loadMessage, expected);
            QCOMPARE(saveMessage, expected);
        }
    }

    void aFileThatCannotBeWrittenIsReported() {
        PrintSettingsDialog dialog(PrintSettings{});
        // The folder does not exist, so the write fails. The queued Ok closes the error box that
        // the dialog shows.
        FileDialog::setNextFileName(QStringLiteral("/nonexistent-folder/print.ini"));
        MessageBox::setNextAnswer(QMessageBox::Ok);
        dialog.saveButton()->click();
        const auto shown = MessageBox::takeShown();
        // Exactly one message must appear, so the failure is reported once and does not escape the
        // click.
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].text.contains(QStringLiteral("/nonexistent-folder/print.ini")),
                 qPrintable(shown[0].text));
    }
};

QTEST_MAIN(TestPrintSettingsDialog)
#include "tst_PrintSettingsDialog.moc"
