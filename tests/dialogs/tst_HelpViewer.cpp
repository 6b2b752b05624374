// The help files and the help viewer: the file format, the program's own help files, topics shown
// by context number, links between topics, and clear messages for a missing file or topic.
#include "dialogs/HelpFile.h"
#include "dialogs/HelpViewer.h"
#include "dialogs/LinkOpener.h"
#include "dialogs/MessageBox.h"
#include "platform/Exceptions.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TestPaths.h"

#include <QTextBrowser>
#include <QtTest>

using namespace tidemark;
using namespace tidemark::test;

namespace {

// A small help file. It has the signature line (ended here by CR LF) and text before the first
// topic that is dropped. Topic 5 has a title and links to topic 7, to a missing topic 8 and to a
// web page; topic 7 has no title.
const std::string sample = "TIDEMARK HELP 1\r\n"
                           "ignored before the first topic\n"
                           "@topic 5 Main window\n"
                           "<p>First <a href=\"help:7\">next</a> <a href=\"help:8\">none</a>"
                           " <a href=\"https://example.com/x\">web</a></p>\n"
                           "@topic 7\n"
                           "<p>Second</p>\n";

QString folderOf(const TempDir& folder) {
    return QString::fromStdString(folder.path().string());
}

} // namespace

class TestHelpViewer final : public QObject {
    Q_OBJECT

private slots:
    void init() { MessageBox::resetTestHooks(); }
    // Every test must account for each message box it caused. The viewer is one window kept across
    // calls, so it is deleted here, and the next test starts without one. The link recorder is
    // also removed.
    void cleanup() {
        QCOMPARE(MessageBox::takeShown().size(), 0);
        delete HelpViewer::instance();
        LinkOpener::setTestRecorder({});
    }

    void topicsAreReadByContextNumberWithTheirTitles() {
        const HelpFile file = HelpFile::parse(sample, "T.HLP");
        QCOMPARE(file.topics().size(), std::size_t(2));
        QCOMPARE(file.topic(5)->title, std::string("Main window"));
        QVERIFY(file.topic(5)->html.find("First") != std::string::npos);
        QVERIFY(file.topic(5)->html.find("ignored") == std::string::npos);
        // A topic line with only a number gives an empty title. The topic's html is the lines up
        // to the next topic or the end, final line break included.
        QCOMPARE(file.topic(7)->title, std::string());
        QCOMPARE(file.topic(7)->html, std::string("<p>Second</p>\n"));
        // Context 6 lies between the file's two topics but is not one of them.
        QVERIFY(!file.topic(6));
    }

    void textThatIsNoHelpFileIsRefused_data() {
        QTest::addColumn<QString>("text");
        // Each row breaks one rule. The first line must be the signature, and a topic line needs a
        // number that is not negative and stands apart from any title.
        QTest::newRow("no signature") << "@topic 5 A\n<p>x</p>\n";
        QTest::newRow("empty") << "";
        QTest::newRow("topic without number") << "TIDEMARK HELP 1\n@topic five\n";
        QTest::newRow("negative number") << "TIDEMARK HELP 1\n@topic -5 A\n";
        QTest::newRow("number run into title") << "TIDEMARK HELP 1\n@topic 5A\n";
    }

    void textThatIsNoHelpFileIsRefused() {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(EFileError, HelpFile::parse(text.toStdString(), "T.HLP"));
    }

    void programHelpFilesHoldTheirWindowsTopics_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("context");
        QTest::newRow("main window") << "TD.HLP" << 5;
        QTest::newRow("script update window") << "VELTRAMI.HLP" << 680;
    }

    void programHelpFilesHoldTheirWindowsTopics() {
        QFETCH(QString, file);
        QFETCH(int, context);
        // The file is loaded from the help folder of the source tree.
        const HelpFile help = HelpFile::load((sourceDir() / "help" / file.toStdString()).string());
        QVERIFY(help.topic(context).has_value());
        // More than 200 characters of HTML, so the topic is more than an empty shell.
        QVERIFY(help.topic(context)->html.size() > 200);
        // Every link to a topic leads to one the file holds.
        for (const auto& [number, topic] : help.topics()) {
            const QString html = QString::fromStdString(topic.html);
            // The pattern captures N from each help:N link.
            static const QRegularExpression link(QStringLiteral("href=\"help:(\\d+)\""));
            for (auto match = link.globalMatch(html); match.hasNext();)
                QVERIFY(help.topic(match.next().captured(1).toInt()).has_value());
        }
    }

    void aFifoFolderDeviceOrHugeFileIsRefusedAtOnce() {
        // Each special file from hostileFileCases must be refused without hanging, since a FIFO
        // opened for reading can block, and with the message that it is not a regular file.
        for (const auto& special : hostileFileCases()) {
            TempDir folder;
            const auto path = folder / "T.HLP";
            makeHostileFile(path, special.kind);
            std::string message;
            QVERIFY2(
                finishesWithoutHanging(
                    [&] { message = messageOf([&] { HelpFile::load(path.string()); }); }, path),
                special.name.c_str());
            QCOMPARE(message, "Cannot open the help file \"" + path.string() +
                                  "\": it is not a regular file.");
        }
        TempDir folder;
        // A sparse file of 1 GiB that starts with valid help text must be refused as too large,
        // with a peak memory growth under 64 MiB, so it is refused without being read into memory.
        makeSparseFile(folder / "T.HLP", sample, 1ULL << 30);
        std::string message;
        const long long growth = peakMemoryGrowth(
            [&] { message = messageOf([&] { HelpFile::load((folder / "T.HLP").string()); }); });
        QCOMPARE(message,
                 "\"" + (folder / "T.HLP").string() + "\" is not a help file: it is too large.");
        QVERIFY(growth < (64LL << 20));
    }

    void requestedTopicShowsAndItsLinksLeadToOtherTopicsAndPages() {
        TempDir empty;
        TempDir folder;
        writeFile(folder / "T.HLP", sample);
        // The first folder is empty, so the file is found in the second of the two folders given.
        HelpViewer::showHelp({folderOf(empty), folderOf(folder)}, QStringLiteral("T.HLP"), 5);
        HelpViewer* viewer = HelpViewer::instance();
        QVERIFY(viewer != nullptr);
        QVERIFY(viewer->isVisible());
        QCOMPARE(viewer->context(), 5);
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Main window"));
        QVERIFY(viewer->browser()->toPlainText().startsWith(QStringLiteral("First")));

        // Emitting anchorClicked acts as a click on that link in the browser.
        emit viewer->browser()->anchorClicked(QUrl(QStringLiteral("help:7")));
        QCOMPARE(viewer->context(), 7);
        QCOMPARE(viewer->browser()->toPlainText().trimmed(), QStringLiteral("Second"));

        QList<QUrl> opened;
        LinkOpener::setTestRecorder([&](const QUrl& url) { opened << url; });
        // A web link goes to LinkOpener, which the recorder catches here.
        emit viewer->browser()->anchorClicked(QUrl(QStringLiteral("https://example.com/x")));
        QCOMPARE(opened, QList<QUrl>({QUrl(QStringLiteral("https://example.com/x"))}));

        // A link to the missing topic 8 shows a message and leaves topic 7 shown.
        MessageBox::setNextAnswer(QMessageBox::Ok);
        emit viewer->browser()->anchorClicked(QUrl(QStringLiteral("help:8")));
        QCOMPARE(MessageBox::takeShown()[0].text,
                 QStringLiteral("The help file \"T.HLP\" has no topic 8."));
        QCOMPARE(viewer->context(), 7);

        // A second request reuses the window.
        HelpViewer::showHelp({folderOf(folder)}, QStringLiteral("T.HLP"), 5);
        // This request gives one folder and returns the viewer to topic 5.
        QCOMPARE(HelpViewer::instance(), viewer);
        QCOMPARE(viewer->context(), 5);
    }

    void missingFileTopicOrBrokenFileIsToldClearly() {
        TempDir folder;
        writeFile(folder / "T.HLP", sample);
        writeFile(folder / "BROKEN.HLP", "not help");
        // One answer is queued for each of the three messages expected below.
        MessageBox::setNextAnswer(QMessageBox::Ok);
        MessageBox::setNextAnswer(QMessageBox::Ok);
        MessageBox::setNextAnswer(QMessageBox::Ok);
        HelpViewer::showHelp({folderOf(folder)}, QStringLiteral("TD.HLP"), 5);
        HelpViewer::showHelp({folderOf(folder)}, QStringLiteral("T.HLP"), 680);
        HelpViewer::showHelp({folderOf(folder)}, QStringLiteral("BROKEN.HLP"), 5);
        const auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 3);
        // The not-found message names the folder searched.
        QCOMPARE(shown[0].text, QStringLiteral("The help file \"TD.HLP\" was not found in ") +
                                    folderOf(folder) + QStringLiteral("."));
        QCOMPARE(shown[1].text, QStringLiteral("The help file \"T.HLP\" has no topic 680."));
        QVERIFY(shown[2].text.contains(QStringLiteral("is not a help file")));
        QCOMPARE(shown[0].icon, QMessageBox::Warning);
        QCOMPARE(shown[0].title, QStringLiteral("Tidemark"));
        // None of the three failures leaves a viewer open.
        QVERIFY(HelpViewer::instance() == nullptr);
    }
};

QTEST_MAIN(TestHelpViewer)
#include "tst_HelpViewer.moc"
