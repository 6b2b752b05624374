/*
 * Checks that LinkOpener::open passes only web, ftp and lower-case mailto targets to the recorder
 * installed in place of the system opener, and that isShellLinkTarget follows its
 * separator-or-prefix rule. It also checks that routeLinks makes a QLabel's activated links go
 * through the opener. init installs the recorder before each test and cleanup removes it, so every
 * test starts with an empty list of opened URLs.
 */
#include "dialogs/LinkOpener.h"

#include <QLabel>
#include <QtTest>

using namespace tidemark;

class TestLinkOpener final : public QObject {
    Q_OBJECT

private slots:
    void init() {
        opened_.clear();
        // Each URL that open would hand on is stored as text, so the test can compare it with the
        // exact target given.
        LinkOpener::setTestRecorder([this](const QUrl& url) { opened_.append(url.toString()); });
    }
    // The recorder's lambda captures this, so it is removed after every test.
    void cleanup() { LinkOpener::setTestRecorder({}); }

    void opensOnlySchemesAndMailAddresses_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("opened");
        QTest::newRow("web page") << QStringLiteral("https://www.veltrami.com/") << true;
        QTest::newRow("plain http") << QStringLiteral("http://example.org/a?b=c") << true;
        QTest::newRow("ftp") << QStringLiteral("ftp://ftp.example.org/pub") << true;
        QTest::newRow("mail") << QStringLiteral("mailto:support@veltrami.com") << true;
        QTest::newRow("no scheme") << QStringLiteral("www.veltrami.com") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("relative page") << QStringLiteral("help.html") << false;
        // Expected to be refused: the scheme check is case-sensitive.
        QTest::newRow("mail in capitals") << QStringLiteral("MAILTO:support@veltrami.com") << false;
        // The rule lets these through, yet they would open local files or programs.
        QTest::newRow("local file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("custom scheme") << QStringLiteral("x-launcher://run") << false;
        QTest::newRow("script") << QStringLiteral("javascript://alert(1)") << false;
    }
    void opensOnlySchemesAndMailAddresses() {
        QFETCH(QString, target);
        QFETCH(bool, opened);
        QCOMPARE(LinkOpener::open(target), opened);
        // A refused target must leave no record at all, and an accepted one exactly one.
        QCOMPARE(opened_.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(opened_[0], target);
    }

    void ruleNeedsSchemeSeparatorOrMailPrefix_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("shell");
        // The marker may sit anywhere, as in these two rows. A colon without "//" or a "//"
        // without a colon does not satisfy the rule.
        QTest::newRow("separator anywhere") << QStringLiteral("see ://x") << true;
        QTest::newRow("mail prefix anywhere") << QStringLiteral("x mailto:y") << true;
        QTest::newRow("colon only") << QStringLiteral("news:comp.lang") << false;
        QTest::newRow("double slash only") << QStringLiteral("//host/page") << false;
    }
    void ruleNeedsSchemeSeparatorOrMailPrefix() {
        QFETCH(QString, target);
        QFETCH(bool, shell);
        QCOMPARE(isShellLinkTarget(target), shell);
    }

    void labelLinksGoThroughTheOpener() {
        QLabel label(QStringLiteral("<a href=\"mailto:support@veltrami.com\">Support</a>"));
        routeLinks(&label);
        // The label itself must never open links, so every activation reaches the opener's checks.
        QVERIFY(!label.openExternalLinks());
        // Emitting the signal directly stands in for a click. Only the mailto target is recorded,
        // since "support.html" has no scheme.
        emit label.linkActivated(QStringLiteral("mailto:support@veltrami.com"));
        emit label.linkActivated(QStringLiteral("support.html"));
        QCOMPARE(opened_, QStringList{QStringLiteral("mailto:support@veltrami.com")});
    }

private:
    QStringList opened_;
};

QTEST_MAIN(TestLinkOpener)
#include "tst_LinkOpener.moc"
