/*
 * Tests the grid's HTML cell support. HtmlCellText turns a cell's inline HTML into plain text,
 * styled runs, link targets and an alignment; the tests also cover painting by HtmlCellDelegate,
 * clicks on links, and the sortClicked signal of ResultsHeaderView. Widget tests build an
 * HtmlTable, which is a QTableView over a QStandardItemModel whose items carry their HTML in
 * HtmlCellDelegate::HtmlRole. init installs a LinkOpener recorder that collects every opened URL
 * in opened_, and cleanup removes it, so each test sees only the links its own clicks opened.
 */
#include "dialogs/LinkOpener.h"
#include "engine/results/ResultsModel.h"
#include "grid/HtmlCellDelegate.h"
#include "grid/HtmlCellText.h"
#include "grid/ResultsHeaderView.h"
#include "tests/support/GuiTestSupport.h"

#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

using namespace tidemark;

namespace {

// A table of HTML cells under the results' header texts, drawn by the grid's delegate and header.
struct HtmlTable {
    // The model is declared before the view, so the view is destroyed first and never outlives the
    // model it shows.
    QStandardItemModel model{0, ResultsModel::columnCount};
    QTableView view;
    // Both are created with the view as parent, so the view deletes them, and the raw pointers
    // stay valid as long as the table exists.
    HtmlCellDelegate* delegate = new HtmlCellDelegate(&view);
    ResultsHeaderView* header = new ResultsHeaderView(&view);

    explicit HtmlTable(const std::vector<ResultsModel::Row>& rows) {
        // Header texts are stored under HtmlRole, the same role the cells use.
        for (int column = 0; column < ResultsModel::columnCount; ++column)
            model.setHeaderData(column, Qt::Horizontal,
                                QString::fromStdString(ResultsModel::headerRow()[column]),
                                HtmlCellDelegate::HtmlRole);
        for (const ResultsModel::Row& cells : rows) {
            QList<QStandardItem*> items;
            for (const std::string& cell : cells) {
                auto* item = new QStandardItem;
                item->setData(QString::fromStdString(cell), HtmlCellDelegate::HtmlRole);
                items << item;
            }
            model.appendRow(items);
        }
        view.setHorizontalHeader(header);
        view.setModel(&model);
        view.setItemDelegate(delegate);
        view.verticalHeader()->hide();
        // Rows are 18 px high, the same value ResultsGrid::RowHeight has.
        view.verticalHeader()->setDefaultSectionSize(18);
        // There are six widths, one per cell of kRow. The loop reads one per column, so
        // columnCount must not exceed six.
        const int widths[] = {60, 44, 44, 80, 120, 160};
        for (int column = 0; column < ResultsModel::columnCount; ++column)
            view.setColumnWidth(column, widths[column]);
        // The columns take 508 px in total, so all of them fit in the 560 px view and clicks land
        // on visible cells.
        view.resize(560, 200);
        view.show();
    }
};

// One results row: a date, two numbers, then three link cells. The last two start with an HTML
// comment, which the text reader hides.
const ResultsModel::Row kRow{"12/1/2026",
                             "7",
                             "2",
                             "<a href=\"http://abc.test\">abc.test</a>",
                             "<!--blue--><a href=\"http://find.test/?q=blue\">blue</a>",
                             "<!--Finder--><a href=\"http://find.test/\">Finder</a>"};

} // namespace

class TestHtmlCells final : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // opened_ is emptied before each test, and the recorder appends every URL that a click
        // asks to open.
        opened_.clear();
        LinkOpener::setTestRecorder([this](const QUrl& url) { opened_ << url.toString(); });
    }
    // An empty recorder removes the hook after each test.
    void cleanup() { LinkOpener::setTestRecorder({}); }

    void readsInlineHtml_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<int>("alignment");
        // An alignment of 0 means no horizontal alignment flag was found. Only a paragraph's align
        // attribute sets one.
        QTest::newRow("plain") << "12/1/2026"
                               << "12/1/2026" << QStringList{} << 0;
        // The &amp; in the href is decoded, so the link holds a plain &.
        QTest::newRow("comment hidden, anchor shown")
            << "<!--term--><a href=\"http://x/?q=a&amp;b\">term</a>"
            << "term" << QStringList{"http://x/?q=a&b"} << 0;
        QTest::newRow("header paragraph") << R"(<P ALIGN="CENTER" VALIGN="BOTTOM"><B>Date</B></P>)"
                                          << "Date" << QStringList{} << int(Qt::AlignHCenter);
        QTest::newRow("right paragraph") << "<p align=right>x</p>"
                                         << "x" << QStringList{} << int(Qt::AlignRight);
        QTest::newRow("whitespace collapses") << "  a \t b  "
                                              << "a b" << QStringList{} << 0;
        // Known named and numeric references are decoded, so &#65; and &#x42; give A and B. An
        // unknown name and a bare & are left as written.
        QTest::newRow("references") << "&lt;b&gt; &quot;q&quot; &#65;&#x42; &bogus; &"
                                    << "<b> \"q\" AB &bogus; &" << QStringList{} << 0;
        QTest::newRow("line break") << "one<BR>two"
                                    << "one\ntwo" << QStringList{} << 0;
        // A '<' followed by a blank is text, but a '<' followed by a letter starts a tag. When
        // that tag never closes, the rest of the cell is dropped.
        QTest::newRow("a lone angle bracket is text") << "a < b"
                                                      << "a < b" << QStringList{} << 0;
        QTest::newRow("unfinished tag shows nothing after it") << "a <b"
                                                               << "a" << QStringList{} << 0;
        QTest::newRow("unquoted and single-quoted targets")
            << "<a href=http://a/>A</a> <A HREF='http://b/'>B</A>"
            << "A B" << QStringList{"http://a/", "http://b/"} << 0;
        // Script content is dropped and not shown as text.
        QTest::newRow("script hidden") << "x<script>alert(1)</script>y"
                                       << "xy" << QStringList{} << 0;
        // The bytes are read as UTF-8, so the accented letter stays one character.
        QTest::newRow("UTF-8") << "caf\xc3\xa9" << QString::fromUtf8("caf\xc3\xa9") << QStringList{}
                               << 0;
    }
    void readsInlineHtml() {
        QFETCH(QString, html);
        QFETCH(QString, plain);
        QFETCH(QStringList, links);
        QFETCH(int, alignment);
        // HtmlCellText takes UTF-8 bytes, the way ResultsModel cells hold them.
        const HtmlCellText text(html.toStdString());
        QCOMPARE(text.plainText(), plain);
        QStringList found;
        // Only runs with a link are collected, in text order, so both the order and the number of
        // links are checked.
        for (const auto& run : text.runs())
            if (!run.link.isEmpty())
                found << run.link;
        QCOMPARE(found, links);
        QCOMPARE(int(text.alignment()), alignment);
    }

    void styledRunsKeepTheirLook() {
        const HtmlCellText text(
            "<b>bold <i>both</i></b> <font color=\"#ff0000\">red</font> <u>u</u>");
        // A new run starts wherever the look changes: 'bold ', 'both', ' ', 'red', ' ', 'u'. That
        // makes six runs, so the red run is at index 3 and the underlined one at index 5.
        QCOMPARE(text.runs().size(), std::size_t(6));
        QVERIFY(text.runs()[0].bold && !text.runs()[0].italic);
        QVERIFY(text.runs()[1].bold && text.runs()[1].italic);
        QCOMPARE(text.runs()[3].colour, QColor(Qt::red));
        QVERIFY(text.runs()[5].underline);
    }

    void aLeftClickOnALinkOpensIt() {
        // There are two rows, so a click handled on the wrong row would show up.
        HtmlTable table({kRow, kRow});
        QVERIFY(QTest::qWaitForWindowExposed(&table.view));
        QWidget* cells = table.view.viewport();
        // Row 1, column 4 is the search-term cell, whose visible text 'blue' is the link.
        const QRect termCell = table.view.visualRect(table.model.index(1, 4));
        // On the link text.
        QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, termCell.topLeft() + QPoint(6, 8));
        QCOMPARE(opened_, QStringList{"http://find.test/?q=blue"});
        // Beside the link text, and on plain cells: nothing opens.
        QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier,
                          termCell.topRight() + QPoint(-4, 8));
        // A rank cell has no link at all.
        const QRect rankCell = table.view.visualRect(table.model.index(0, 1));
        QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, rankCell.center());
        // A right click must not open a link, even one under the pointer.
        QTest::mouseClick(cells, Qt::RightButton, Qt::NoModifier,
                          termCell.topLeft() + QPoint(6, 8));
        // Only the first click opened anything.
        QCOMPARE(opened_.size(), 1);
        tidemark::test::saveScreenshot(&table.view, QStringLiteral("html-cells"));
    }

    void numbersAreRightAligned() {
        HtmlTable table({kRow});
        QVERIFY(QTest::qWaitForWindowExposed(&table.view));
        QStyleOptionViewItem option;
        option.font = table.view.font();
        // The cell's rect is used for its size, then moved to the origin, because the painter
        // draws into an image of just that size.
        option.rect = table.view.visualRect(table.model.index(0, 3));
        // Column 3 normally holds a link. Here it gets a bare number, which must be drawn flush
        // right.
        table.model.item(0, 3)->setData(QStringLiteral("12"), HtmlCellDelegate::HtmlRole);
        QImage image(option.rect.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        option.rect = QRect(QPoint(0, 0), option.rect.size());
        // The delegate is called directly, so the result does not depend on the view's own
        // painting.
        table.delegate->paint(&painter, option, table.model.index(0, 3));
        painter.end();
        // Every pixel is scanned, and anything darker than mid-grey (qGray below 128) counts as
        // ink. The leftmost ink must lie in the right half, past about x = 40 for this 80 px
        // column.
        int leftmostInk = image.width();
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) < 128)
                    leftmostInk = std::min(leftmostInk, x);
        QVERIFY2(leftmostInk > image.width() / 2, qPrintable(QString::number(leftmostInk)));
    }

    void eachCellTextIsLaidOutOnce() {
        // 200 identical rows are far more than the view can show, so scrolling keeps bringing new
        // rows into sight.
        std::vector<ResultsModel::Row> rows(200, kRow);
        HtmlTable table(rows);
        QVERIFY(QTest::qWaitForWindowExposed(&table.view));
        // Lets the first paint happen so that the count below includes it.
        QCoreApplication::processEvents();
        const int first = table.delegate->layoutsMade();
        QVERIFY(first > 0);
        // With at most six layouts for 200 equal rows, layouts must be reused across rows that
        // have the same text.
        QVERIFY(first <= 6); // every row holds the same six texts
        for (int step = 0; step < 20; ++step) {
            table.view.verticalScrollBar()->setValue(step * 5);
            // repaint() paints at once, so each scroll step draws its rows before the next step.
            // If any of those rows needed a new layout, the count would rise.
            table.view.viewport()->repaint();
        }
        QCOMPARE(table.delegate->layoutsMade(), first);
    }

    void headerClicksAwayFromBordersSort() {
        HtmlTable table({kRow, kRow});
        QVERIFY(QTest::qWaitForWindowExposed(&table.view));
        ResultsHeaderView* header = table.header;
        QSignalSpy clicks(header, &ResultsHeaderView::sortClicked);
        // These are column 1's edges in viewport coordinates, and every click below is placed
        // relative to them.
        const int left = header->sectionViewportPosition(1);
        const int right = left + header->sectionSize(1);
        const int y = header->height() / 2;
        // Each case gives the press and release points, the modifiers, and whether exactly one
        // sortClicked must follow. A press 3 px right of the left border or 4 px left of the right
        // border does not sort, while one 4 px right of the left border does.
        struct Click {
            const char* name;
            int pressX;
            int releaseX;
            int releaseY;
            Qt::KeyboardModifiers modifiers;
            bool sorts;
        } clicksToTry[] = {
            {"middle of the cell", left + 20, left + 20, y, Qt::NoModifier, true},
            {"with Shift", left + 20, left + 22, y, Qt::ShiftModifier, true},
            {"4 px from the left border", left + 3, left + 3, y, Qt::NoModifier, false},
            {"4 px from the right border", right - 4, right - 4, y, Qt::NoModifier, false},
            {"just clear of the border", left + 4, left + 4, y, Qt::NoModifier, true},
            {"released below the header", left + 20, left + 20, header->height() + 5,
             Qt::NoModifier, false},
            {"released in another column", left + 20, right + 20, y, Qt::NoModifier, false},
        };
        for (const Click& click : clicksToTry) {
            clicks.clear();
            QTest::mousePress(header->viewport(), Qt::LeftButton, click.modifiers,
                              QPoint(click.pressX, y));
            QTest::mouseRelease(header->viewport(), Qt::LeftButton, click.modifiers,
                                QPoint(click.releaseX, click.releaseY));
            // The spy is cleared for each case, so every case must emit once or not at all.
            QCOMPARE(clicks.size(), click.sorts ? 1 : 0);
            if (click.sorts) {
                // The signal carries the clicked column, 1, and the modifiers that were held.
                QCOMPARE(clicks[0][0].toInt(), 1);
                QCOMPARE(clicks[0][1].value<Qt::KeyboardModifiers>(), click.modifiers);
            }
        }
        // nearBorder answers the same question directly: 1 px inside the right edge is near a
        // border, and 10 px inside the left edge is not.
        QVERIFY(header->nearBorder(right - 1));
        QVERIFY(!header->nearBorder(left + 10));
        // Two sort keys are set directly so that the screenshot records how the header shows two
        // keys at once.
        header->setSortKeys({SortKey{5, true}, SortKey{1, false}});
        tidemark::test::saveScreenshot(&table.view, QStringLiteral("header-sort-keys"));
    }

private:
    // URLs recorded by the LinkOpener hook, in click order, and reset in init.
    QStringList opened_;
};

QTEST_MAIN(TestHtmlCells)
#include "tst_HtmlCells.moc"
