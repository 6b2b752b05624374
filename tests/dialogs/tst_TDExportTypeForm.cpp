/*
 * Checks the export choice dialog: its title, its fixed 253x123 size, three radio buttons with
 * their captions and places, the label-only choice checked and focused first, the tab order and
 * the OK button's place. It also checks that OK, Escape, the close box and Return each hide the
 * dialog while keeping the chosen radio button.
 */
#include "dialogs/Look.h"
#include "dialogs/TDExportTypeUnit.h"
#include "tests/support/GuiTestSupport.h"

#include <memory>

#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace tidemark;

class TestTDExportTypeForm final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { look::applyApplicationLook(*qApp); }

    void showsTheThreeChoicesInTheirOrderAndPlaces() {
        TTDExportTypeForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Tidemark Export"));
        QCOMPARE(form.size(), QSize(253, 123));
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QCOMPARE(form.objectName(), QStringLiteral("TDExportTypeForm"));
        // Rows follow screen order, top to bottom, 26 pixels apart. JvRadioButton2 comes first, so
        // object names do not follow that order.
        const struct {
            QRadioButton* radio;
            const char* caption;
            int y;
        } radios[] = {
            {form.JvRadioButton2, "Export Labels Only", 8},
            {form.JvRadioButton1, "Export Links Only", 34},
            {form.JvRadioButton3, "Export Links and Labels in HTML Format", 60},
        };
        for (const auto& r : radios) {
            QCOMPARE(r.radio->text(), QLatin1String(r.caption));
            // At x 20, moved in from the window's edge only where the font needs it.
            QVERIFY(r.radio->x() <= 20 && r.radio->x() >= 0);
            QCOMPARE(r.radio->y(), r.y);
            // The right edge must stay inside the form, so even the longest caption fits.
            QVERIFY(r.radio->geometry().right() < form.width());
        }
        QVERIFY(form.JvRadioButton2->isChecked());
        QVERIFY(!form.JvRadioButton1->isChecked());
        QVERIFY(!form.JvRadioButton3->isChecked());
        // Focus arrives only after the window is activated, so the check retries.
        QTRY_VERIFY(form.JvRadioButton2->hasFocus());
        // Tab order follows screen order: 2, then 1, then 3.
        QCOMPARE(form.JvRadioButton2->nextInFocusChain(), form.JvRadioButton1);
        QCOMPARE(form.JvRadioButton1->nextInFocusChain(), form.JvRadioButton3);
        QCOMPARE(form.JvXPButton1->text(), QStringLiteral("OK"));
        QCOMPARE(form.JvXPButton1->pos(), QPoint(90, 92));
        QVERIFY(!test::saveScreenshot(&form, QStringLiteral("TDExportTypeForm")).isEmpty());
    }

    // Every way of closing the dialog closes it; none of them offers a cancel.
    void okEscapeAndTheCloseBoxCloseTheDialog() {
        const std::function<void(TTDExportTypeForm&)> ways[] = {
            [](TTDExportTypeForm& form) { QTest::mouseClick(form.JvXPButton1, Qt::LeftButton); },
            [](TTDExportTypeForm& form) { QTest::keyClick(form.JvRadioButton1, Qt::Key_Escape); },
            [](TTDExportTypeForm& form) { form.close(); },
            [](TTDExportTypeForm& form) { QTest::keyClick(form.JvXPButton1, Qt::Key_Return); },
        };
        for (const auto& way : ways) {
            TTDExportTypeForm form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            // A choice other than the default is picked first, so the final check shows closing
            // never resets the selection.
            form.JvRadioButton1->setChecked(true);
            way(form);
            // Retried, since the window may hide only after queued events are processed.
            QTRY_VERIFY(!form.isVisible());
            QVERIFY(form.JvRadioButton1->isChecked());
        }
    }
};

QTEST_MAIN(TestTDExportTypeForm)
#include "tst_TDExportTypeForm.moc"
