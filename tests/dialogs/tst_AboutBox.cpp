/*
 * Checks the about box as it appears on screen: its fixed size and title bar buttons, where each
 * label sits, the acknowledgements list and button panel docked to the bottom, and what clicks and
 * keys do. Each test builds and shows its own box through shownBox(). Link clicks go to a recorder
 * installed once in initTestCase instead of a browser, and init() clears what it collected, so
 * every test starts with an empty list. Labels are checked against their designed rectangles by
 * verifyPlace(), which allows for fonts wider than the design.
 */
#include "dialogs/AboutUnit.h"
#include "dialogs/HtmlListBox.h"
#include "dialogs/LinkOpener.h"
#include "dialogs/Look.h"
#include "tests/support/GuiTestSupport.h"

#include <memory>

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using namespace tidemark;

namespace {

// Finds the child of this type with this object name. A missing one ends the whole run with qFatal
// rather than failing a single check, because the callers use the pointer at once.
template <typename Widget = QLabel> Widget* part(const QWidget* box, const char* name) {
    auto* found = box->findChild<Widget*>(QLatin1String(name));
    if (found == nullptr)
        qFatal("the about box has no %s", name);
    return found;
}

// The box is returned only once it is shown and exposed, so geometry, focus and size hints read
// afterwards are those of the laid-out window.
std::unique_ptr<TAboutBox> shownBox() {
    auto box = std::make_unique<TAboutBox>();
    box->show();
    if (!QTest::qWaitForWindowExposed(box.get()))
        qFatal("the about box did not show");
    return box;
}

// The designed place, widened (and moved in from the window's edge) only where the font needs it.
void verifyPlace(const QWidget* widget, const QRect& designed) {
    // The left edge may move left and the width may grow, but the top and the height must stay as
    // designed.
    QVERIFY(widget->x() <= designed.x());
    QCOMPARE(widget->y(), designed.y());
    QCOMPARE(widget->height(), designed.height());
    QVERIFY(widget->width() >= designed.width());
    // right() is x + width - 1, so a label that ends exactly at the box's edge (right 288) still
    // passes; 289 is the box's fixed width, checked in the first test.
    QVERIFY(widget->geometry().right() < 289);
}

} // namespace

class TestAboutBox final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The application look is applied as TidemarkApplication does at start-up, so the size
        // checks measure text in the program's own fonts.
        look::applyApplicationLook(*qApp);
        // Links that are clicked are recorded here as text instead of being opened.
        LinkOpener::setTestRecorder([this](const QUrl& url) { opened_.append(url.toString()); });
    }
    void init() { opened_.clear(); }

    void showsLogoVersionAndMakerInTheirPlaces() {
        const auto box = shownBox();
        QCOMPARE(box->windowTitle(), QStringLiteral("About Veltrami"));
        QCOMPARE(box->width(), 289);
        // Equal minimum and maximum sizes mean the box cannot be resized.
        QCOMPARE(box->minimumSize(), box->maximumSize());
        const Qt::WindowFlags flags = box->windowFlags();
        // The title bar offers a system menu and a minimise button, but no maximise button.
        QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

        const QLabel* logo = part(box.get(), "Image1");
        QCOMPARE(logo->geometry(), QRect(1, 1, 206, 35));
        QCOMPARE(logo->pixmap().size(), QSize(206, 35));

        const QLabel* version = part(box.get(), "Version");
        QCOMPARE(version->text(), QStringLiteral("Tidemark Version 1.8.6"));
        verifyPlace(version, {12, 60, 150, 13});
        QVERIFY(version->alignment().testFlag(Qt::AlignHCenter));

        const QLabel* notice = part(box.get(), "NoticeLabel");
        QVERIFY(!notice->text().isEmpty());
        // The notice ends at x 87: a left edge of 11 plus a width of 77, less one because right()
        // is inclusive. Its right alignment keeps the text against that edge.
        QCOMPARE(notice->geometry().right(), 11 + 77 - 1);
        QVERIFY(notice->alignment().testFlag(Qt::AlignRight));

        const QLabel* maker = part(box.get(), "Label3");
        verifyPlace(maker, {93, 44, 85, 14});
        QVERIFY(maker->font().underline());
        QCOMPARE(maker->cursor().shape(), Qt::PointingHandCursor);

        // No label may be narrower than its size hint, which would clip its text. The logo is
        // exempt, since its size is fixed to the pixmap's 206 by 35.
        for (const QLabel* label : box->findChildren<QLabel*>())
            QVERIFY2(label->width() >= label->sizeHint().width() || label == logo,
                     qPrintable(label->objectName() + QStringLiteral(" is clipped")));
        QVERIFY(!test::saveScreenshot(box.get(), QStringLiteral("AboutBox")).isEmpty());
    }

    void listAndButtonPanelAreDockedToTheBottom() {
        const auto box = shownBox();
        const auto* panel = part<QFrame>(box.get(), "Panel1");
        // With a box height h, the 41-pixel panel fills y h - 41 to the bottom, and the 84-pixel
        // list sits directly above it, from y h - 125.
        QCOMPARE(panel->geometry(), QRect(0, box->height() - 41, 289, 41));
        const auto* list = part<HtmlListBox>(box.get(), "HTMListBox1");
        QCOMPARE(list->geometry(), QRect(0, panel->y() - 84, 289, 84));
        // The list takes no focus, which lets the box open with focus on OK, as checked below.
        QCOMPARE(list->focusPolicy(), Qt::NoFocus);
        // The list starts below the home page link, so the two never overlap.
        QVERIFY(list->geometry().top() > part(box.get(), "HTMLStaticText2")->geometry().bottom());
        const auto* ok = part<QPushButton>(box.get(), "JvXPButton2");
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QCOMPARE(ok->geometry(), QRect(108, 10, 73, 21));
        QCOMPARE(box->focusWidget(), ok);
    }

    void acknowledgementsCreditTheLibrariesWithLinks() {
        const auto box = shownBox();
        const auto* list = part<HtmlListBox>(box.get(), "HTMListBox1");
        // One heading and four credits, with item i linking to sites[i - 1]: Qt, SQLite, libsodium
        // and libzip, in that order.
        QCOMPARE(list->count(), 5);
        QCOMPARE(list->item(0)->text(), QStringLiteral("<B>Acknowledgements:</B>"));
        const QStringList sites{"https://www.qt.io/", "https://www.sqlite.org/",
                                "https://libsodium.org/", "https://libzip.org/"};
        for (int i = 1; i < list->count(); ++i) {
            QLabel* credit = list->item(i);
            QCOMPARE(credit->height(), 16);
            QVERIFY(credit->text().contains(QStringLiteral("<small>")));
            QVERIFY(credit->text().contains(QStringLiteral("href=\"%1\"").arg(sites[i - 1])));
            // Every credit must fit the viewport's width, and no vertical scroll bar may show, so
            // all five rows can be read without scrolling.
            QVERIFY2(credit->sizeHint().width() <= list->viewport()->width(),
                     qPrintable(credit->text()));
        }
        QVERIFY(!list->verticalScrollBar()->isVisible());
        // Item 2 is the second credit, the SQLite one; clickLinkIn waits until the recorder has
        // received something.
        QVERIFY(test::clickLinkIn(list->item(2), [this] { return !opened_.isEmpty(); }));
        QCOMPARE(opened_, QStringList{QStringLiteral("https://www.sqlite.org/")});
    }

    void homePageLinkOpensTheBrowserAndTheBoxStaysOpen() {
        const auto box = shownBox();
        QLabel* link = part(box.get(), "HTMLStaticText2");
        QVERIFY(link->text().contains(QStringLiteral(">Veltrami Home Page</a>")));
        QCOMPARE(link->toolTip(), QStringLiteral("www.veltrami.com"));
        verifyPlace(link, {180, 64, 100, 16});
        QVERIFY(test::clickLinkIn(link, [this] { return !opened_.isEmpty(); }));
        QCOMPARE(opened_, QStringList{QStringLiteral("https://www.veltrami.com/")});
        // Following the link leaves the box open.
        QVERIFY(box->isVisible());
    }

    void makerNameOpensNothing() {
        const auto box = shownBox();
        // The maker's label looks like a link (underlined, with a pointing-hand cursor), but
        // clicking it records nothing.
        QTest::mouseClick(part(box.get(), "Label3"), Qt::LeftButton);
        QVERIFY(opened_.isEmpty());
        QVERIFY(box->isVisible());
    }

    void okClosesTheBox() {
        const auto box = shownBox();
        QTest::mouseClick(part<QPushButton>(box.get(), "JvXPButton2"), Qt::LeftButton);
        QVERIFY(!box->isVisible());
    }

    void escClosesTheBox() {
        const auto box = shownBox();
        QTest::keyClick(box.get(), Qt::Key_Escape);
        QVERIFY(!box->isVisible());
    }

    void modalBoxEndsOnEsc() {
        TAboutBox box;
        bool wasModal = false;
        // exec() runs a nested loop and returns only when the box closes, so Escape is pressed
        // from onNextModal's callback. wasModal confirms that the modal widget found there was
        // this box.
        test::onNextModal([&wasModal](QWidget* modal) {
            wasModal = qobject_cast<TAboutBox*>(modal) != nullptr;
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        box.exec();
        QVERIFY(wasModal);
        QVERIFY(!box.isVisible());
    }

private:
    // URLs the link recorder received, as text.
    QStringList opened_;
};

QTEST_MAIN(TestAboutBox)
#include "tst_AboutBox.moc"
