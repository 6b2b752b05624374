/*
 * Tests for the engine script table layout and for CopyScriptRecord. CopyScriptRecord copies the
 * table's current record into an SE3Record and splits the IncPlanB memo into the templates list
 * and the StartKeyPlanB memo into the anchors list. The fixture writes a password-protected table
 * into a temporary directory and opens it through the same session, database and table objects.
 * findKey moves the table to another record before a later copy. The tests check that values are
 * copied untrimmed, that null fields clear earlier values, and that a missing field stops the copy
 * part-way.
 */
#include "engine/script/CopyScriptRecord.h"

#include "engine/script/ScriptTable.h"
#include "platform/Exceptions.h"
#include "platform/tables/Database.h"
#include "platform/tables/Session.h"
#include "platform/tables/Table.h"
#include "tests/support/TableFixtures.h"
#include "tests/support/TestPaths.h"

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

using namespace tidemark;
using namespace std::string_literals;

namespace {

// The table is written with this password, and the session receives the same one before the table
// opens.
const std::string password = "fixture-password";

// A record that sets every field to a value derived from its name, so a wrong mapping shows.
test::TestRecord fullRecord(const std::string& name) {
    // Integer fields get their name's length times 100 plus 7, so "Delay" becomes 507 and
    // "APageLength" becomes 1107. Booleans are set to true. Text fields are padded with spaces to
    // show nothing is trimmed. Memo fields are skipped here, and the two used below are added by
    // hand, leaving Notes null.
    test::TestRecord record;
    for (const db::FieldDef& field : script_table::definition().fields) {
        if (field.name == "Name")
            record.emplace_back(field.name, name);
        else if (field.kind == db::FieldKind::Integer)
            record.emplace_back(field.name, static_cast<long long>(field.name.size() * 100 + 7));
        else if (field.kind == db::FieldKind::Boolean)
            record.emplace_back(field.name, 1LL);
        else if (field.kind == db::FieldKind::Text)
            record.emplace_back(field.name, " " + name + "." + field.name + " ");
    }
    // CRLF breaks with an empty line between give three lines, the middle one empty, and the final
    // break adds no fourth line.
    record.emplace_back("IncPlanB", "<li class=\"g\">\r\n\r\n<div class=\"r\">\r\n"s);
    // The s suffix keeps the embedded NUL inside the string. The expected anchors end at "Weiter",
    // so nothing after the NUL reaches the list. The line breaks mix LF and a bare CR.
    record.emplace_back("StartKeyPlanB", "Next\nMore\rWeiter\0hidden"s);
    return record;
}

class CopyScriptRecordTest : public ::testing::Test {
protected:
    // The table file exists and the password is registered before open is called.
    void openTable(const db::TableDef& definition, const std::vector<test::TestRecord>& records) {
        test::writeTable(dir.path(), definition, records, password);
        session.addPassword(password);
        database.setDirectory(dir.path());
        table.setTableName(script_table::tableName);
        table.setIndexName(script_table::indexName);
        table.open();
    }

    // Members are built in declaration order, so the session exists before the database that takes
    // it and the database before the table. They are destroyed in reverse, so the table and
    // database go before dir.
    test::TempDir dir;
    db::Session session;
    db::Database database{session};
    db::Table table{database, script_table::componentName};
    SE3Record record;
    text::LineList templates;
    text::LineList anchors;
};

// The landmark positions pin the field order, and the map lists each field whose kind is not Text.
TEST(ScriptTableDefinition, HoldsEveryFieldInTheTablesOrder) {
    const db::TableDef definition = script_table::definition();
    std::vector<std::string> names;
    for (const auto& field : definition.fields)
        names.push_back(field.name);
    const std::pair<std::size_t, const char*> landmarks[] = {
        {0, "Name"},         {2, "Method1"},          {3, "AString1"},      {12, "AString10"},
        {13, "AValue1"},     {23, "APageLength"},     {24, "BString1"},     {44, "BPageLength"},
        {45, "OffsetField"}, {49, "ReverseStartKey"}, {50, "ReplaceThis1"}, {60, "ReplaceWith1"},
        {70, "TruncStart1"}, {75, "TruncEnd1"},       {80, "TagFirst"},     {84, "UserAgent"},
        {85, "IncPlanB"},    {86, "StartKeyPlanB"},   {87, "Country"},      {88, "Notes"},
    };
    // Asserted first so the landmark indexes below stay within the names.
    ASSERT_EQ(names.size(), 89u);
    for (const auto& [position, name] : landmarks)
        EXPECT_EQ(names[position], name);
    const std::map<std::string, db::FieldKind> notText = {
        {"Method1", db::FieldKind::Boolean},     {"TagFirst", db::FieldKind::Boolean},
        {"APageLength", db::FieldKind::Integer}, {"BPageLength", db::FieldKind::Integer},
        {"OffsetValue", db::FieldKind::Integer}, {"Delay", db::FieldKind::Integer},
        {"Delay2", db::FieldKind::Integer},      {"UserAgent", db::FieldKind::Integer},
        {"IncPlanB", db::FieldKind::Memo},       {"StartKeyPlanB", db::FieldKind::Memo},
        {"Notes", db::FieldKind::Memo}};
    for (const auto& field : definition.fields) {
        const auto special = notText.find(field.name);
        // The field name is streamed so a failure shows which field had the wrong kind.
        EXPECT_EQ(field.kind, special == notText.end() ? db::FieldKind::Text : special->second)
            << field.name;
    }
    // The single index, on Name, is the one findKey searches.
    ASSERT_EQ(definition.indexes.size(), 1u);
    EXPECT_EQ(definition.indexes[0].name, "SEName");
    EXPECT_EQ(definition.indexes[0].field, "Name");
}

// Both OffsetValue and APageLength have 11-character names, giving 1107, and Delay2 gives 607.
TEST_F(CopyScriptRecordTest, CopiesEveryMemberUnchangedAndSplitsTheMemos) {
    openTable(script_table::definition(), {fullRecord("Engine")});
    CopyScriptRecord(table, record, templates, anchors);

    EXPECT_EQ(record.Name, "Engine");
    EXPECT_EQ(record.HomePage, " Engine.HomePage ") << "nothing is trimmed";
    EXPECT_TRUE(record.Method1);
    for (int n = 1; n <= 10; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        const std::string number = std::to_string(n);
        EXPECT_EQ(record.AString[i], " Engine.AString" + number + " ");
        EXPECT_EQ(record.AValue[i], " Engine.AValue" + number + " ");
        EXPECT_EQ(record.BString[i], " Engine.BString" + number + " ");
        EXPECT_EQ(record.BValue[i], " Engine.BValue" + number + " ");
        EXPECT_EQ(record.ReplaceThis[i], " Engine.ReplaceThis" + number + " ");
        EXPECT_EQ(record.ReplaceWith[i], " Engine.ReplaceWith" + number + " ");
    }
    for (int n = 1; n <= 5; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        EXPECT_EQ(record.TruncStart[i], " Engine.TruncStart" + std::to_string(n) + " ");
        EXPECT_EQ(record.TruncEnd[i], " Engine.TruncEnd" + std::to_string(n) + " ");
    }
    EXPECT_EQ(record.APageLength, 1107);
    EXPECT_EQ(record.OffsetField, " Engine.OffsetField ");
    EXPECT_EQ(record.OffsetValue, 1107);
    EXPECT_EQ(record.StartKey, " Engine.StartKey ");
    EXPECT_EQ(record.EndKey, " Engine.EndKey ");
    EXPECT_EQ(record.ReverseStartKey, " Engine.ReverseStartKey ");
    EXPECT_TRUE(record.TagFirst);
    EXPECT_EQ(record.WordConnector, " Engine.WordConnector ");
    EXPECT_EQ(record.Delay, 507);
    EXPECT_EQ(record.Delay2, 607);
    EXPECT_EQ(templates.lines(),
              (std::vector<std::string>{"<li class=\"g\">", "", "<div class=\"r\">"}));
    EXPECT_EQ(anchors.lines(), (std::vector<std::string>{"Next", "More", "Weiter"}));
}

TEST_F(CopyScriptRecordTest, NullFieldsGiveEmptyZeroFalseAndEmptyLists) {
    // The second record sets only Name. The first copy fills the record and lists with the values
    // of "Full", so the second copy has to clear them: empty strings, zero, false and empty lists.
    openTable(script_table::definition(), {fullRecord("Full"), {{"Name", "Empty"s}}});
    CopyScriptRecord(table, record, templates, anchors);
    ASSERT_TRUE(table.findKey("Empty"));
    CopyScriptRecord(table, record, templates, anchors);

    EXPECT_EQ(record.Name, "Empty");
    EXPECT_EQ(record.HomePage, "");
    EXPECT_FALSE(record.Method1);
    EXPECT_FALSE(record.TagFirst);
    EXPECT_TRUE(std::all_of(record.AString.begin(), record.AString.end(),
                            [](const auto& s) { return s.empty(); }));
    EXPECT_TRUE(std::all_of(record.TruncEnd.begin(), record.TruncEnd.end(),
                            [](const auto& s) { return s.empty(); }));
    EXPECT_EQ(record.APageLength, 0);
    EXPECT_EQ(record.OffsetValue, 0);
    EXPECT_EQ(record.Delay, 0);
    EXPECT_EQ(record.Delay2, 0);
    EXPECT_EQ(record.WordConnector, "");
    EXPECT_EQ(templates.count(), 0);
    EXPECT_EQ(anchors.count(), 0);
}

// After the first copy, EndKey and the templates are altered. The second copy must overwrite the
// member and replace the list rather than append to it.
TEST_F(CopyScriptRecordTest, SecondEngineReplacesEveryMemberOfTheFirst) {
    openTable(script_table::definition(), {fullRecord("One"), fullRecord("Two")});
    ASSERT_TRUE(table.findKey("One"));
    CopyScriptRecord(table, record, templates, anchors);
    record.EndKey = "anchor line matched during the first engine";
    templates.add("left over");

    ASSERT_TRUE(table.findKey("Two"));
    CopyScriptRecord(table, record, templates, anchors);
    SE3Record expected;
    text::LineList expectedTemplates, expectedAnchors;
    // The expected values come from a separate table holding only "Two", with its own session and
    // database. Comparing against it does not depend on the state left by the first copy.
    test::TempDir other;
    {
        db::Session otherSession;
        otherSession.addPassword(password);
        db::Database otherDatabase(otherSession);
        test::writeTable(other.path(), script_table::definition(), {fullRecord("Two")}, password);
        otherDatabase.setDirectory(other.path());
        // No index is set and no key is searched, so the copy reads the current record of a table
        // that holds only one.
        db::Table fresh(otherDatabase, script_table::componentName);
        fresh.setTableName(script_table::tableName);
        fresh.open();
        CopyScriptRecord(fresh, expected, expectedTemplates, expectedAnchors);
    }
    EXPECT_EQ(record.EndKey, " Two.EndKey ");
    EXPECT_EQ(record.Name, expected.Name);
    EXPECT_EQ(record.AValue, expected.AValue);
    EXPECT_EQ(record.ReplaceWith, expected.ReplaceWith);
    EXPECT_EQ(record.TruncEnd, expected.TruncEnd);
    EXPECT_EQ(record.Delay2, expected.Delay2);
    EXPECT_EQ(templates.lines(), expectedTemplates.lines());
    EXPECT_EQ(anchors.lines(), expectedAnchors.lines());
}

// With OffsetValue removed from the table, the copy throws an EDatabaseError naming the field.
// Members read earlier, up to OffsetField, already hold the new values. StartKey, which comes
// later, and the memo lists keep their old contents.
TEST_F(CopyScriptRecordTest, MissingFieldStopsTheCopyWithEarlierMembersReplaced) {
    db::TableDef definition = script_table::definition();
    std::erase_if(definition.fields, [](const auto& f) { return f.name == "OffsetValue"; });
    test::TestRecord source = fullRecord("New");
    std::erase_if(source, [](const auto& f) { return f.first == "OffsetValue"; });
    openTable(definition, {source});
    record.OffsetField = "old";
    record.StartKey = "old start";
    templates.add("old template");

    try {
        CopyScriptRecord(table, record, templates, anchors);
        // Reached only if no error was thrown.
        FAIL() << "no error";
    } catch (const EDatabaseError& error) {
        EXPECT_STREQ(error.what(), "SE3Table: Field 'OffsetValue' not found");
    }
    EXPECT_EQ(record.Name, "New");
    EXPECT_EQ(record.BValue[9], " New.BValue10 ");
    EXPECT_EQ(record.OffsetField, " New.OffsetField ") << "read before the missing field";
    EXPECT_EQ(record.StartKey, "old start") << "after the missing field";
    EXPECT_EQ(templates.lines(), std::vector<std::string>{"old template"});
}

// CRLF, LF and CR breaks, with or without a final break, all give the two lines "a" and "b". The
// same lists are reused each time, so each copy must replace the previous lines.
TEST_F(CopyScriptRecordTest, MemoLineBreakFormsSplitAlike) {
    const std::string forms[] = {"a\r\nb\r\n", "a\nb\n", "a\rb\r", "a\rb"};
    std::vector<test::TestRecord> records;
    for (std::size_t i = 0; i < std::size(forms); ++i)
        records.push_back({{"Name", "E" + std::to_string(i)}, {"IncPlanB", forms[i]}});
    openTable(script_table::definition(), records);
    for (std::size_t i = 0; i < std::size(forms); ++i) {
        ASSERT_TRUE(table.findKey("E" + std::to_string(i)));
        CopyScriptRecord(table, record, templates, anchors);
        EXPECT_EQ(templates.lines(), (std::vector<std::string>{"a", "b"})) << i;
    }
}

} // namespace
