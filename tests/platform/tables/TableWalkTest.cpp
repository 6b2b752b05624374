// A table component reads its current record from a statement that steps through the index and
// hands out each field only when it is read. These tests pin what a reader sees whatever the path
// to the record (a step, a search, a write in between), on plain and on enciphered tables.
#include "platform/Exceptions.h"
#include "platform/tables/Database.h"
#include "platform/tables/Session.h"
#include "platform/tables/Table.h"
#include "tests/support/TableFixtures.h"
#include "tests/support/TestPaths.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace tidemark;
using namespace tidemark::db;
using namespace std::string_literals;

namespace {

TableDef peopleTable() {
    return {"People",
            {{"Name", FieldKind::Text},
             {"Age", FieldKind::Integer},
             {"Member", FieldKind::Boolean},
             {"Notes", FieldKind::Memo},
             {"Town", FieldKind::Text}},
            {{"ByName", "Name", false}}};
}

// Stored in record order c, a, b, d; the index orders them a, b, c, d.
std::vector<test::TestRecord> people() {
    return {{{"Name", "c"s}, {"Age", 3LL}, {"Member", 1LL}, {"Notes", "memo c"s}, {"Town", "Z"s}},
            {{"Name", "a"s}, {"Age", 1LL}, {"Notes", "memo a\r\nline 2"s}},
            {{"Name", "b"s}, {"Age", 2LL}, {"Member", 0LL}, {"Town", "Y"s}},
            {{"Name", "d"s}, {"Notes", ""s}}};
}

// What every field of a record reads as, in one line.
std::string recordText(Table& table) {
    return table.fieldByName("Name").asString() + "|" + table.fieldByName("Age").asString() + "|" +
           table.fieldByName("Member").asString() + "|" + table.fieldByName("Notes").asString() +
           "|" + table.fieldByName("Town").asString() + "|" +
           (table.fieldByName("Notes").isNull() ? "null" : "set");
}

const std::vector<std::string> recordsInKeyOrder = {
    "a|1||memo a\r\nline 2||set", "b|2|False||Y|null", "c|3|True|memo c|Z|set", "d|||||set"};

struct Kind {
    const char* name;
    std::optional<std::string> password;
};

void PrintTo(const Kind& kind, std::ostream* out) {
    *out << kind.name;
}

class TableWalkTest : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        test::writeTable(dir.path(), peopleTable(), people(), GetParam().password);
        if (GetParam().password)
            session.addPassword(*GetParam().password);
        database.setDirectory(dir.path());
        open(table, "ByName");
    }

    void open(Table& component, const std::string& index) {
        component.setTableName("People");
        component.setIndexName(index);
        component.open();
    }

    test::TempDir dir;
    Session session;
    Database database{session};
    Table table{database, "PeopleTable"};
};

TEST_P(TableWalkTest, EveryPathToARecordReadsTheSameFields) {
    std::vector<std::string> walked;
    for (table.first(); !table.eof(); table.next())
        walked.push_back(recordText(table));
    EXPECT_EQ(walked, recordsInKeyOrder);

    // Found by key, then stepped on from there; a field read first or not at all changes nothing.
    for (std::size_t i = 0; i < recordsInKeyOrder.size(); ++i) {
        ASSERT_TRUE(table.findKey(recordsInKeyOrder[i].substr(0, 1)));
        if (i % 2 == 0)
            table.fieldByName("Town").asString();
        EXPECT_EQ(recordText(table), recordsInKeyOrder[i]);
        table.next();
        if (i + 1 < recordsInKeyOrder.size())
            EXPECT_EQ(recordText(table), recordsInKeyOrder[i + 1]);
        else
            EXPECT_TRUE(table.eof());
    }

    Table unindexed(database, "Unindexed");
    open(unindexed, "");
    std::vector<std::string> names;
    for (unindexed.first(); !unindexed.eof(); unindexed.next())
        names.push_back(unindexed.fieldByName("Name").asString());
    EXPECT_EQ(names, (std::vector<std::string>{"c", "a", "b", "d"})) << "record order";
}

TEST_P(TableWalkTest, AFieldReadsTheRecordCurrentAtTheRead) {
    table.first();
    const Field name = table.fieldByName("Name");
    const Field notes = table.fieldByName("Notes");
    EXPECT_EQ(name.asString(), "a");
    table.next();
    EXPECT_EQ(name.asString(), "b");
    EXPECT_TRUE(notes.isNull());
    ASSERT_TRUE(table.findKey("c"));
    EXPECT_EQ(notes.asString(), "memo c");
    table.first();
    EXPECT_EQ(notes.asString(), "memo a\r\nline 2");
}

// Writing runs other statements on the table's connection; the record that stays current keeps
// what it read as before, whether or not its fields were read before the write.
TEST_P(TableWalkTest, CurrentRecordKeepsItsFieldsAcrossWrites) {
    ASSERT_TRUE(table.findKey("c"));
    table.startTransaction();
    EXPECT_EQ(recordText(table), recordsInKeyOrder[2]);
    table.append();
    table.fieldByName("Name").setAsString("bb");
    table.cancel();
    EXPECT_EQ(recordText(table), recordsInKeyOrder[2]) << "a cancelled append";
    table.append();
    table.fieldByName("Name").setAsString("bb");
    table.fieldByName("Notes").setAsString("memo bb");
    table.post();
    table.commit();
    EXPECT_EQ(recordText(table), "bb|||memo bb||set") << "the posted record";
    table.next();
    EXPECT_EQ(recordText(table), recordsInKeyOrder[2]) << "the walk goes on in key order";

    table.first();
    table.next();
    table.startTransaction();
    table.commit();
    EXPECT_EQ(recordText(table), recordsInKeyOrder[1]) << "fields first read after the commit";
    table.next();
    EXPECT_EQ(table.fieldByName("Name").asString(), "bb");

    table.emptyTable();
    EXPECT_TRUE(table.eof());
    EXPECT_EQ(recordText(table), "|||||null");
}

// A plain table's files are shared with other components and processes: standing on a record
// in the middle of a walk must not keep them from writing.
TEST_P(TableWalkTest, StandingOnARecordKeepsNoOtherWriterOut) {
    table.first();
    table.next();
    EXPECT_EQ(table.fieldByName("Name").asString(), "b");
    Table writer(database, "Writer");
    open(writer, "");
    writer.append();
    writer.fieldByName("Name").setAsString("e");
    EXPECT_NO_THROW(writer.post());
    writer.close();
    table.next();
    EXPECT_EQ(recordText(table), recordsInKeyOrder[2]);
}

// The statements select what the reader asked for on the record before; a reader that asks for
// other fields, more or fewer, on any record, even more often than the statements follow, reads
// what the record holds.
TEST_P(TableWalkTest, ReadersThatChangeWhatTheyReadReadWhatTheRecordHolds) {
    const std::vector<std::string> names = {"Name", "Age", "Member", "Notes", "Town"};
    const std::vector<std::vector<std::string>> expected = {{"a", "1", "", "memo a\r\nline 2", ""},
                                                            {"b", "2", "False", "", "Y"},
                                                            {"c", "3", "True", "memo c", "Z"},
                                                            {"d", "", "", "", ""}};
    // Which fields are read on a record: one field, a few, all, none.
    const std::vector<std::vector<std::size_t>> patterns = {
        {0}, {1, 4}, {4, 0, 3, 2, 1}, {}, {2}, {0, 2, 4}, {3}, {1}};
    // First the same fields on every record (the statements narrow to them), then fields that
    // change from record to record (they widen and narrow again, until they stop following).
    for (std::size_t pass = 0; pass < 24; ++pass) {
        std::size_t record = 0;
        for (table.first(); !table.eof(); table.next(), ++record)
            for (std::size_t field : patterns[pass < 2 ? 0 : (pass + record * 5) % patterns.size()])
                ASSERT_EQ(table.fieldByName(names[field]).asString(), expected[record][field])
                    << names[field] << " of record " << record << ", pass " << pass;
        ASSERT_EQ(record, expected.size());
    }
    ASSERT_TRUE(table.findKey("c"));
    EXPECT_EQ(recordText(table), recordsInKeyOrder[2]) << "a jump after the walks";
}

INSTANTIATE_TEST_SUITE_P(Files, TableWalkTest,
                         ::testing::Values(Kind{"Plain", std::nullopt}, Kind{"Enciphered", "pw"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
