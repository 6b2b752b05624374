// The engine picker apart from the window, over a real script table: the country filter, the
// engine list, the link and notes of the focused engine, a run's moves of the list's focus and the
// list's mouse buttons.
#include "engine/script/ScriptTable.h"
#include "mainwindow/EnginePicker.h"
#include "platform/tables/Database.h"
#include "platform/tables/Session.h"
#include "platform/tables/Table.h"
#include "tests/support/TableFixtures.h"
#include "tests/support/TestPaths.h"

#include <memory>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace tidemark;
using namespace tidemark::test;

namespace {

// One row of the script table the fixture writes: each field fills the column of the same name
// (Name, Country, HomePage, Notes).
struct Engine {
    const char* name;
    const char* country;
    const char* homePage;
    const char* notes;
};

// Unsorted rows of mixed case ("Gamma" before "alpha"), with two engines in North, plus quotes and
// HTML characters in a name, a country and a home page. The tests below expect the list to read
// alpha, Beta, Delta, Gamma, North to appear once in the filter, and the link text to be escaped.
const std::vector<Engine> engines = {
    {"Gamma", "North", "http://gamma.example/", "Gamma's notes"},
    {"alpha", "North", "http://alpha.example/", "Alpha's notes"},
    {"Beta", "Say \"Hi\"", "beta.example", "Beta's notes"},
    {"Delta <&>", "East", "http://delta.example/?a=1&b=\"2\"", "Delta's notes"},
};

// Every row's text, top to bottom, whatever is selected.
QStringList listed(const QListWidget& list) {
    QStringList names;
    for (int row = 0; row < list.count(); ++row)
        names << list.item(row)->text();
    return names;
}

// Only the selected rows, in list order rather than the order they were selected in.
QStringList selected(const QListWidget& list) {
    QStringList names;
    for (int row = 0; row < list.count(); ++row)
        if (list.item(row)->isSelected())
            names << list.item(row)->text();
    return names;
}

// The picker's controls in a shown widget, over SE3 written from `rows` and opened as the window
// opens it.
class PickerFixture final {
public:
    // Writes the table into the temporary folder, points the database at it and opens SE3 through
    // the SEName index. Only then is the picker built over the open table and filled, so the
    // filter and list show the rows just written.
    explicit PickerFixture(const std::vector<Engine>& rows) {
        std::vector<TestRecord> records;
        for (const Engine& engine : rows)
            records.push_back({{"Name", std::string(engine.name)},
                               {"Country", std::string(engine.country)},
                               {"HomePage", std::string(engine.homePage)},
                               {"Notes", std::string(engine.notes)}});
        writeTable(folder.path(), script_table::definition(), records);
        database.setDirectory(folder.path());
        database.connect();
        table.setTableName("SE3");
        table.setIndexName("SEName");
        table.open();
        auto* layout = new QVBoxLayout(&host);
        for (QWidget* widget : {static_cast<QWidget*>(filter), static_cast<QWidget*>(link),
                                static_cast<QWidget*>(list), static_cast<QWidget*>(notes)})
            layout->addWidget(widget);
        // Several rows can be selected at once, which the run and Ctrl-click tests rely on.
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        picker = std::make_unique<EnginePicker>(EnginePicker::Controls{filter, list, link, notes},
                                                database, table);
        picker->fillCountryFilter();
        picker->RefreshEngineList();
        host.resize(300, 400);
        host.show();
        // A host that is never exposed only warns here; the mouse test then fails on its own
        // clicks.
        if (!QTest::qWaitForWindowExposed(&host))
            qWarning("the picker's host was not shown");
    }

    // The picker goes first, since it was given the database and table; then the table is closed
    // before its database disconnects.
    ~PickerFixture() {
        picker.reset();
        table.close();
        database.disconnect();
    }

    // A point in the viewport's coordinates, which QTest mouse clicks on the viewport expect.
    QPoint centreOf(int row) const { return list->visualItemRect(list->item(row)).center(); }

    // Member order is construction order: the folder exists before the database is pointed at it,
    // the session before the database and the database before the table that takes it. The four
    // raw controls are children of host and are deleted with it.
    TempDir folder;
    db::Session session;
    db::Database database{session};
    db::Table table{database, "SE3Table"};
    QWidget host;
    QComboBox* filter = new QComboBox(&host);
    QLabel* link = new QLabel(&host);
    QListWidget* list = new QListWidget(&host);
    QPlainTextEdit* notes = new QPlainTextEdit(&host);
    std::unique_ptr<EnginePicker> picker;
};

} // namespace

class TestEnginePicker final : public QObject {
    Q_OBJECT

private slots:
    // "All" comes first, then each country once, sorted: North is listed once for two engines, and
    // "Say \"Hi\"" sorts after North. "All" is current after the fill.
    void theFilterHoldsAllAndTheCountriesInOrder() {
        const PickerFixture fixture(engines);
        QStringList entries;
        for (int i = 0; i < fixture.filter->count(); ++i)
            entries << fixture.filter->itemText(i);
        QCOMPARE(entries, QStringList({"All", "East", "North", "Say \"Hi\""}));
        QCOMPARE(fixture.filter->currentIndex(), 0);
    }

    // The country is a filter index, taken from the order the test above checks: 0 is All, 2
    // North, 3 Say "Hi".
    void theListHoldsTheEnginesOfTheChosenCountryWithTheFirstSelected_data() {
        QTest::addColumn<int>("country");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("All, without regard to case")
            << 0 << QStringList({"alpha", "Beta", "Delta <&>", "Gamma"});
        QTest::newRow("one country") << 2 << QStringList({"alpha", "Gamma"});
        QTest::newRow("a country with quotes") << 3 << QStringList({"Beta"});
    }

    void theListHoldsTheEnginesOfTheChosenCountryWithTheFirstSelected() {
        QFETCH(int, country);
        QFETCH(QStringList, names);
        PickerFixture fixture(engines);
        // Changing the index is followed by an explicit refresh, so the test does not depend on
        // the combo box's signal. After the refresh only the first engine is selected and current.
        fixture.filter->setCurrentIndex(country);
        fixture.picker->RefreshEngineList();
        QCOMPARE(listed(*fixture.list), names);
        QCOMPARE(selected(*fixture.list), QStringList({names.first()}));
        QCOMPARE(fixture.list->currentRow(), 0);
        QVERIFY(fixture.picker->hasSelectedEngine());
    }

    void theFocusedEngineShowsItsLinkAndNotes() {
        PickerFixture fixture(engines);
        // After the fill, row 0 (alpha) is the focused engine; its link is an anchor in blue.
        fixture.picker->followFocusedEngine();
        QCOMPARE(fixture.link->text(),
                 QStringLiteral("<a href=\"http://alpha.example/\" style=\"color:#0000ff\">"
                                "alpha</a>"));
        QCOMPARE(fixture.notes->toPlainText(), QStringLiteral("Alpha's notes"));
        // The focused engine need not be selected; its name and home page are HTML-escaped.
        fixture.list->setCurrentRow(2, QItemSelectionModel::NoUpdate);
        fixture.picker->followFocusedEngine();
        QCOMPARE(fixture.link->text(),
                 QStringLiteral("<a href=\"http://delta.example/?a=1&amp;b=&quot;2&quot;\" "
                                "style=\"color:#0000ff\">Delta &lt;&amp;&gt;</a>"));
        QCOMPARE(fixture.notes->toPlainText(), QStringLiteral("Delta's notes"));
        QCOMPARE(selected(*fixture.list), QStringList({"alpha"}));
    }

    void anEmptyListLeavesTheLinkAndNotesAsTheyWere() {
        // With no rows there is no focused engine, so texts set beforehand must survive
        // followFocusedEngine.
        PickerFixture fixture({});
        QCOMPARE(fixture.list->count(), 0);
        fixture.link->setText(QStringLiteral("before"));
        fixture.notes->setPlainText(QStringLiteral("notes before"));
        fixture.picker->followFocusedEngine();
        QCOMPARE(fixture.link->text(), QStringLiteral("before"));
        QCOMPARE(fixture.notes->toPlainText(), QStringLiteral("notes before"));
        QVERIFY(!fixture.picker->hasSelectedEngine());
    }

    void aRunsMovesReachNoHandlerAndItsEndGivesTheFocusBack_data() {
        QTest::addColumn<int>("userRow");
        QTest::newRow("the first engine") << 0;
        QTest::newRow("an engine in the middle") << 2;
        // -1 leaves the list with no current row, which endRun must restore as well.
        QTest::newRow("no focused engine") << -1;
    }

    void aRunsMovesReachNoHandlerAndItsEndGivesTheFocusBack() {
        QFETCH(int, userRow);
        PickerFixture fixture(engines);
        // All four are selected and the user's row is set without a selection change; the spies
        // are attached after this, so they count only what the run emits.
        fixture.list->selectAll();
        fixture.list->setCurrentRow(userRow, QItemSelectionModel::NoUpdate);
        QSignalSpy rows(fixture.list, &QListWidget::currentRowChanged);
        QSignalSpy selections(fixture.list, &QListWidget::itemSelectionChanged);
        fixture.picker->beginRun();
        // Each showRunAt moves the current row to the run's index, yet neither spy sees a signal:
        // the moves are hidden from handlers. endRun puts back the user's row and the run leaves
        // all four selected.
        for (int index = 0; index < fixture.picker->engineCount(); ++index) {
            fixture.picker->showRunAt(index);
            QCOMPARE(fixture.list->currentRow(), index);
        }
        fixture.picker->endRun();
        QCOMPARE(fixture.list->currentRow(), userRow);
        QCOMPARE(fixture.picker->selectedEngineCount(), 4);
        QCOMPARE(rows.size(), 0);
        QCOMPARE(selections.size(), 0);
    }

    void theListReadsAsARunReadsIt() {
        PickerFixture fixture(engines);
        // Row 0 (alpha) is already selected from the fill, so this makes two. Indices are list
        // rows (1 is Beta), and index 4, one past the end, reads as unselected with an empty name.
        fixture.list->item(1)->setSelected(true);
        QCOMPARE(fixture.picker->engineCount(), 4);
        QCOMPARE(fixture.picker->selectedEngineCount(), 2);
        QVERIFY(fixture.picker->isEngineSelected(1));
        QVERIFY(!fixture.picker->isEngineSelected(2));
        QVERIFY(!fixture.picker->isEngineSelected(4));
        QCOMPARE(fixture.picker->engineName(1), std::string("Beta"));
        QCOMPARE(fixture.picker->engineName(4), std::string());
    }

    // Every released button is reported once the list has taken the click; the right button
    // selects nothing.
    void everyReleaseIsReportedAndTheRightButtonSelectsNothing() {
        PickerFixture fixture(engines);
        QSignalSpy mouseUps(fixture.picker.get(), &EnginePicker::mouseUp);
        QWidget* viewport = fixture.list->viewport();
        // Ctrl with the left button adds row 1 (Beta) to alpha. No mouseUp has arrived when the
        // click returns; it comes later from the event loop, which QTRY_COMPARE waits for.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, fixture.centreOf(1));
        QCOMPARE(selected(*fixture.list), QStringList({"alpha", "Beta"}));
        QCOMPARE(mouseUps.size(), 0);
        QTRY_COMPARE(mouseUps.size(), 1);
        // A right click on row 3 is still reported, but changes neither the selection nor the
        // current row, which stays on Beta.
        QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, fixture.centreOf(3));
        QTRY_COMPARE(mouseUps.size(), 2);
        QCOMPARE(selected(*fixture.list), QStringList({"alpha", "Beta"}));
        QCOMPARE(fixture.list->currentRow(), 1);
    }
};

QTEST_MAIN(TestEnginePicker)
#include "tst_EnginePicker.moc"
