/*
 * Checks PageGlyphs against Qt's own text measurement and drawing. Its integer and exact widths
 * must equal QFontMetrics and QFontMetricsF for the Latin samples, and it must refuse text Qt
 * would shape or break while still measuring that text as Qt does. For placement, writePdf renders
 * the same lines twice with one font and page, once through QPainter::drawText and once through
 * add and draw. pdftotext then reads both files back, and the words must match in order, with
 * their boxes within half a device pixel.
 */
#include "exportwizard/PageGlyphs.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/TestPaths.h"

#include <cmath>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <QFile>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QtTest>

namespace tidemark {

namespace {

// At 300 dpi one device pixel is 72 / 300 = 0.24 pt, so the half-pixel tolerance below is 0.12 pt.
constexpr int kResolution = 300;

// Measurement and both PDFs all use this one font, so widths and positions are compared like for
// like.
QFont cellFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(8);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// Texts of Latin characters whose glyphs Qt places one after the other: kerning pairs ("AV",
// "To"), ligature candidates, accents and spaces.
const QStringList kGathered = {
    QStringLiteral("http://office.test/find/flag?ff=1&fi=fl"),
    QStringLiteral("AVAVA To Wa Yo LT"),
    QStringLiteral("caf\u00E9 na\u00EFve \u00C6r\u00F8 \u0141\u00F3d\u017A"),
    QStringLiteral("12/31/2025"),
    QStringLiteral("  spaces  around  "),
};

struct Word {
    std::string text;
    // Only the top edge is kept, because the comparison never looks at the bottom edge.
    double xMin, yMin, xMax;
};

// The words pdftotext finds on the first page with their boxes, in points.
std::vector<Word> wordsOf(const std::filesystem::path& pdf) {
    // The "-" argument sends the bounding-box output to stdout, where it lands in outcome.output
    // and is scanned below.
    const test::CommandOutcome outcome = test::runShellCommand(
        "pdftotext -bbox -f 1 -l 1 " + test::shellQuoted(pdf.string()) + " -");
    std::vector<Word> words;
    // The groups capture xMin, yMin, xMax and the word text. yMax must be present to match but is
    // discarded. The text keeps whatever escaping pdftotext writes, identically for both files.
    const std::regex word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(outcome.output.begin(), outcome.output.end(), word);
         it != std::sregex_iterator(); ++it)
        words.push_back({(*it)[4], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
    return words;
}

// One text a line, each drawn by `draw` at x 100 on its own baseline.
void writePdf(const std::filesystem::path& file,
              const std::function<void(QPainter&, const QString&, int baseline)>& draw) {
    QPdfWriter pdf(QString::fromStdString(file.string()));
    pdf.setResolution(kResolution);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                  QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
    QPainter painter(&pdf);
    painter.setFont(cellFont());
    for (qsizetype i = 0; i < kGathered.size(); ++i)
        draw(painter, kGathered[i], 100 + 60 * static_cast<int>(i));
}

} // namespace

class TestPageGlyphs : public QObject {
    Q_OBJECT

private slots:
    void aTextIsAsWideAsQtMeasuresIt() {
        // The writer serves only as the paint device whose resolution the metrics use. Nothing is
        // painted on it.
        QPdfWriter pdf(QStringLiteral("/dev/null"));
        pdf.setResolution(kResolution);
        PageGlyphs glyphs(cellFont(), &pdf);
        const QFontMetrics metrics(cellFont(), &pdf);
        const QFontMetricsF exact(cellFont(), &pdf);
        for (const QString& text : kGathered) {
            QVERIFY2(glyphs.takes(text), qPrintable(text));
            QCOMPARE(glyphs.horizontalAdvance(text), metrics.horizontalAdvance(text));
            QCOMPARE(glyphs.exactAdvance(text), exact.horizontalAdvance(text));
        }
    }

    // Anything Qt would shape, break or draw otherwise is left to Qt.
    void aTextQtWouldShapeOrBreakIsNotTaken() {
        QPdfWriter pdf(QStringLiteral("/dev/null"));
        pdf.setResolution(kResolution);
        PageGlyphs glyphs(cellFont(), &pdf);
        for (const QString& text : {QStringLiteral("tab\there"), QStringLiteral("two\nlines"),
                                    QStringLiteral("soft\u00ADhyphen"), QStringLiteral("e\u0301"),
                                    QStringLiteral("\u0645\u0631\u062D\u0628\u0627"),
                                    QStringLiteral("\u041C\u0438\u0440"),
                                    QStringLiteral("\u4E16\u754C"), QStringLiteral("nul\u0000")}) {
            QVERIFY2(!glyphs.takes(text), qPrintable(text));
            // Text that is not taken must still measure exactly as Qt measures it, so callers can
            // size any string through PageGlyphs.
            const QFontMetrics metrics(cellFont(), &pdf);
            QCOMPARE(glyphs.horizontalAdvance(text), metrics.horizontalAdvance(text));
        }
    }

    // The gathered glyphs read back as the same words, each within half a device pixel of where
    // QPainter::drawText puts it: from a point, and centred at the top or the bottom of a box (as
    // titles and page numbers are).
    void gatheredTextSitsWhereQtDrawsIt_data() {
        QTest::addColumn<int>("flags");
        QTest::newRow("from a point") << 0;
        QTest::newRow("centred at the top") << int(Qt::AlignHCenter | Qt::AlignTop);
        QTest::newRow("centred at the bottom") << int(Qt::AlignHCenter | Qt::AlignBottom);
    }

    void gatheredTextSitsWhereQtDrawsIt() {
        QFETCH(int, flags);
        test::TempDir dir;
        // A box 1,000 pixels wide and 80 high around each baseline.
        const auto box = [](int baseline) { return QRect(100, baseline - 40, 1000, 80); };
        writePdf(dir / "qt.pdf", [&](QPainter& painter, const QString& text, int baseline) {
            if (flags == 0)
                painter.drawText(QPoint(100, baseline), text);
            else
                painter.drawText(box(baseline), flags, text);
        });
        writePdf(dir / "gathered.pdf", [&](QPainter& painter, const QString& text, int baseline) {
            // A fresh PageGlyphs is made for each line and drawn at once, so only one text is
            // gathered at a time.
            PageGlyphs glyphs(painter.font(), painter.device());
            QVERIFY(glyphs.takes(text));
            const QRect r = box(baseline);
            if (flags == 0)
                glyphs.add(text, 100, baseline);
            else
                glyphs.add(text, r.left() + (r.width() - glyphs.exactAdvance(text)) / 2,
                           flags & Qt::AlignTop ? r.top() + glyphs.ascent()
                                                : r.top() + r.height() - glyphs.descent());
            glyphs.draw(painter);
        });
        const std::vector<Word> qt = wordsOf(dir / "qt.pdf");
        const std::vector<Word> gathered = wordsOf(dir / "gathered.pdf");
        QCOMPARE(gathered.size(), qt.size());
        // The samples split into 1 + 5 + 4 + 1 + 2 = 13 space-separated words.
        QCOMPARE(qt.size(), std::size_t{13});
        const double halfPixel = 72.0 / kResolution / 2;
        for (std::size_t i = 0; i < qt.size(); ++i) {
            QCOMPARE(gathered[i].text, qt[i].text);
            // Both horizontal edges and the top edge must agree within half a pixel plus 0.01 pt
            // of slack.
            QVERIFY2(std::abs(gathered[i].xMin - qt[i].xMin) <= halfPixel + 0.01 &&
                         std::abs(gathered[i].xMax - qt[i].xMax) <= halfPixel + 0.01 &&
                         std::abs(gathered[i].yMin - qt[i].yMin) <= halfPixel + 0.01,
                     qt[i].text.c_str());
        }
    }
};

} // namespace tidemark

// QTEST_MAIN supplies main() and runs every private slot. The moc include is required because
// Q_OBJECT is declared in this .cpp.
QTEST_MAIN(tidemark::TestPageGlyphs)
#include "tst_PageGlyphs.moc"
