/*
 * Tests for the Table component over People files. They cover writing and reading every field kind
 * with NULLs, keyed lookup and order through indexes, when fields may be edited, emptying,
 * transactions, enciphered writes, refused definitions, and SQL objects planted in the files. They
 * also cover POSIX locks and a writer that dies in a forked process mid-transaction. The fixture
 * points a Database at a temporary folder and names the table People; each test first creates or
 * writes the files, then opens them. The lock test reads /proc/locks, so that test depends on
 * Linux.
 */
#include "platform/tables/Table.h"

#include "platform/Exceptions.h"
#include "platform/tables/Database.h"
#include "platform/tables/Query.h"
#include "platform/tables/Session.h"
#include "platform/tables/Sqlite.h"
#include "platform/tables/TableFiles.h"
#include "tests/support/TableFixtures.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WriteProtection.h"

#include <algorithm>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tidemark;
using namespace tidemark::db;
using namespace std::string_literals;

namespace {

// Two indexes over Name. The third member makes ByNameNoCase match keys without regard to case,
// while ByName compares bytes exactly.
TableDef peopleTable() {
    return {"People",
            {{"Name", FieldKind::Text},
             {"Age", FieldKind::Integer},
             {"Member", FieldKind::Boolean},
             {"Joined", FieldKind::DateTime},
             {"Notes", FieldKind::Memo}},
            {{"ByName", "Name", false}, {"ByNameNoCase", "Name", true}}};
}

class TableTest : public ::testing::Test {
protected:
    // Reads Name along the current order (index or record order) and leaves the table at eof.
    std::vector<std::string> namesInOrder(Table& table) {
        std::vector<std::string> names;
        for (table.first(); !table.eof(); table.next())
            names.push_back(table.fieldByName("Name").asString());
        return names;
    }

    test::TempDir dir;
    Session session;
    Database database{session};
    Table table{database, "PeopleTable"};

    void SetUp() override {
        database.setDirectory(dir.path());
        table.setTableName("People");
    }
};

TEST_F(TableTest, PostedRecordsReadBackWithTheirKindsAndNullsReadAsEmpty) {
    createTableFiles(dir.path(), peopleTable());
    table.open();
    table.append();
    // The s suffix keeps the embedded NUL, so the test checks that text is stored by length, NUL
    // and "z" included. The lowercase "age" also finds Age.
    table.fieldByName("Name").setAsString("Ann\0z"s);
    table.fieldByName("age").setAsInteger(-42);
    table.fieldByName("Member").setAsBoolean(true);
    table.fieldByName("Joined").setAsDateTime(*parseDateTime("2024-02-29 13:14:15.016"));
    table.fieldByName("Notes").setAsString("line 1\r\nline 2\0tail"s);
    table.post();
    table.append(); // every field left NULL
    table.post();
    table.close();

    // Reopening makes every value below come from the files, not from the buffer of the append.
    table.open();
    ASSERT_EQ(table.recordCount(), 2);
    EXPECT_EQ(table.fieldByName("Name").asString(), "Ann\0z"s);
    EXPECT_EQ(table.fieldByName("Age").asInteger(), -42);
    EXPECT_EQ(table.fieldByName("Age").asString(), "-42");
    EXPECT_TRUE(table.fieldByName("Member").asBoolean());
    EXPECT_EQ(formatDateTime(table.fieldByName("Joined").asDateTime()), "2024-02-29 13:14:15.016");
    EXPECT_EQ(table.fieldByName("Notes").asString(), "line 1\r\nline 2\0tail"s);
    table.next();
    for (const char* name : {"Name", "Age", "Member", "Joined", "Notes"})
        EXPECT_TRUE(table.fieldByName(name).isNull()) << name;
    EXPECT_EQ(table.fieldByName("Name").asString(), "");
    EXPECT_EQ(table.fieldByName("Age").asInteger(), 0);
    EXPECT_FALSE(table.fieldByName("Member").asBoolean());
    EXPECT_EQ(table.fieldByName("Notes").asString(), "");
    // NULL fields read as "", 0, false and a default DateTime.
    EXPECT_EQ(table.fieldByName("Joined").asDateTime(), DateTime{});
}

TEST_F(TableTest, MissingFieldRaisesTheComponentsFieldError) {
    createTableFiles(dir.path(), peopleTable());
    Table scripts(database, "SE3Table");
    scripts.setTableName("People");
    scripts.open();
    try {
        scripts.fieldByName("AString1");
        FAIL() << "no error";
    } catch (const EDatabaseError& error) {
        // The error carries the component name "SE3Table", not the table name People.
        EXPECT_STREQ(error.what(), "SE3Table: Field 'AString1' not found");
    }
    scripts.close();
    EXPECT_THROW(scripts.fieldByName("Name"), EDatabaseError) << "a closed table has no fields";
}

TEST_F(TableTest, IndexOrdersRecordsAndFindKeyPositionsOnTheExactKey) {
    test::writeTable(dir.path(), peopleTable(),
                     {{{"Name", "bob"s}},
                      {{"Name", "Carl"s}},
                      {{"Name", "anna"s}},
                      {{"Name", "Bob"s}, {"Age", 2LL}},
                      {{"Name", "Bob"s}, {"Age", 1LL}}});
    table.setIndexName("ByName");
    table.open();
    // Byte order puts capitals before lowercase, so "Bob", "Bob" and "Carl" come before "anna" and
    // "bob".
    EXPECT_EQ(namesInOrder(table), (std::vector<std::string>{"Bob", "Bob", "Carl", "anna", "bob"}));

    ASSERT_TRUE(table.findKey("Bob"));
    // The two "Bob" keys are equal, and the one with Age 2 was written first, so findKey lands on
    // it.
    EXPECT_EQ(table.fieldByName("Age").asInteger(), 2) << "the first of equal keys in record order";
    table.next();
    EXPECT_EQ(table.fieldByName("Age").asInteger(), 1) << "navigation goes on from the found key";
    ASSERT_TRUE(table.findKey("anna"));
    // Under ByName, "ANNA" and "" match no key exactly. The position stays on anna, as the next
    // check shows.
    EXPECT_FALSE(table.findKey("ANNA"));
    EXPECT_FALSE(table.findKey(""));
    EXPECT_EQ(table.fieldByName("Name").asString(), "anna") << "a failed lookup does not move";
    table.next();
    EXPECT_EQ(table.fieldByName("Name").asString(), "bob");
    table.next();
    EXPECT_TRUE(table.eof());
    // next at the last record sets eof and leaves the current record as it was.
    EXPECT_EQ(table.fieldByName("Name").asString(), "bob") << "eof stays on the last record";
    table.close();

    table.setIndexName("ByNameNoCase");
    table.open();
    ASSERT_TRUE(table.findKey("ANNA"));
    EXPECT_EQ(table.fieldByName("Name").asString(), "anna");
    table.close();

    table.setIndexName("");
    table.open();
    EXPECT_EQ(namesInOrder(table), (std::vector<std::string>{"bob", "Carl", "anna", "Bob", "Bob"}))
        << "without an index, records come in the order appended";
    // findKey needs an index, so with none set it throws.
    EXPECT_THROW(table.findKey("bob"), EDatabaseError);
}

TEST_F(TableTest, FindKeyFindsEveryKeyOfALargeTableAndRecordsPostedSinceTheOpen) {
    // Names that share prefixes and hold bytes above 127, so the lookup must order them exactly
    // as the stored index does.
    std::vector<std::string> names;
    // The names repeat. For example, i = 1 and i = 401 both take "e" (neither divides by 3), both
    // give 1 for i % 200 and 1 for i % 4, so both become "e1z". For i = 201, 201 % 3 is 0, so the
    // name is "\xC3\xA9" + "1z".
    for (int i = 0; i < 600; ++i)
        names.push_back(std::string(i % 3 == 0 ? "\xC3\xA9" : "e") + std::to_string(i % 200) +
                        std::string(static_cast<std::size_t>(i % 4), 'z'));
    std::vector<test::TestRecord> records;
    for (std::size_t i = 0; i < names.size(); ++i)
        records.push_back({{"Name", names[i]}, {"Age", static_cast<long long>(i)}});
    test::writeTable(dir.path(), peopleTable(), records);
    table.setIndexName("ByName");
    table.open();

    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(table.findKey(names[i])) << names[i];
        // The index of the first occurrence equals that record's Age, because Age was set to the
        // position. Equal keys must therefore resolve to the earliest record.
        const auto first = std::find(names.begin(), names.end(), names[i]) - names.begin();
        EXPECT_EQ(table.fieldByName("Age").asInteger(), first) << names[i];
    }
    // None of these is a whole key. "e" and "\xC3\xA9" are only prefixes, "\xC3" is a lone lead
    // byte, and i % 200 never reaches 1999.
    for (const char* absent : {"e", "e1999", "\xC3", "\xC3\xA9", "f", "~"})
        EXPECT_FALSE(table.findKey(absent)) << absent;

    table.append();
    table.fieldByName("Name").setAsString("e1000");
    table.fieldByName("Age").setAsInteger(-1);
    table.post();
    ASSERT_TRUE(table.findKey("e1000"));
    EXPECT_EQ(table.fieldByName("Age").asInteger(), -1);
    table.next();
    // In byte order "e1000" sorts after "e100" and before "e101z". No name starts with "e100"
    // followed by another character, and i % 200 == 101 always has i % 4 == 1. So the key that
    // follows is "e101z".
    EXPECT_EQ(table.fieldByName("Name").asString(), "e101z") << "the walk goes on in key order";
}

TEST_F(TableTest, UnknownIndexFailsTheOpen) {
    createTableFiles(dir.path(), peopleTable());
    table.setIndexName("SEName");
    EXPECT_THROW(table.open(), EDatabaseError);
    // A failed open leaves the table inactive.
    EXPECT_FALSE(table.active());
}

TEST_F(TableTest, EmptyTableReadsAsEofWithNullFields) {
    createTableFiles(dir.path(), peopleTable());
    table.setIndexName("ByName");
    table.open();
    EXPECT_TRUE(table.eof());
    EXPECT_EQ(table.recordCount(), 0);
    EXPECT_EQ(table.fieldByName("Name").asString(), "");
    // On an empty table with an index, a lookup returns false instead of throwing.
    EXPECT_FALSE(table.findKey("x"));
}

TEST_F(TableTest, CloseAndCancelDropAnUnpostedRecord) {
    createTableFiles(dir.path(), peopleTable());
    table.open();
    table.append();
    table.fieldByName("Name").setAsString("kept");
    table.post();
    table.append();
    table.fieldByName("Name").setAsString("cancelled");
    table.cancel();
    // cancel drops the appended record and returns to the record that was current before it.
    EXPECT_EQ(table.fieldByName("Name").asString(), "kept");
    table.append();
    table.fieldByName("Name").setAsString("dropped");
    // Closing with an unposted append drops that record as well.
    table.close();
    table.open();
    EXPECT_EQ(namesInOrder(table), std::vector<std::string>{"kept"});
}

TEST_F(TableTest, FieldsAreWritableOnlyOnAnAppendedRecord) {
    test::writeTable(dir.path(), peopleTable(), {{{"Name", "a"s}}});
    table.open();
    // Fields are read-only until append, and post without an append is refused.
    EXPECT_THROW(table.fieldByName("Name").setAsString("b"), EDatabaseError);
    EXPECT_THROW(table.post(), EDatabaseError);
    table.append();
    // "12x" is not an integer. The failed conversion raises EConvertError and leaves the field
    // NULL.
    EXPECT_THROW(table.fieldByName("Age").setAsString("12x"), EConvertError);
    EXPECT_TRUE(table.fieldByName("Age").isNull()) << "a refused value leaves the field as it was";
}

TEST_F(TableTest, ReadOnlyTableRefusesWrites) {
    test::writeTable(dir.path(), peopleTable(), {{{"Name", "a"s}}});
    const auto before = test::snapshot(dir.path());
    table.setReadOnly(true);
    table.open();
    EXPECT_THROW(table.append(), EDatabaseError);
    EXPECT_THROW(table.emptyTable(), EDatabaseError);
    table.close();
    // The refused writes left every byte of the files unchanged.
    EXPECT_EQ(test::snapshot(dir.path()), before);
}

TEST_F(TableTest, EmptyTableRemovesEveryRecordOpenOrClosed) {
    test::writeTable(dir.path(), peopleTable(),
                     {{{"Name", "a"s}, {"Notes", "memo"s}}, {{"Name", "b"s}}});
    table.setExclusive(true);
    // The table is emptied while closed and is not left open afterwards.
    table.emptyTable();
    EXPECT_FALSE(table.active());
    table.setExclusive(false);
    table.open();
    EXPECT_EQ(table.recordCount(), 0);
    table.append();
    table.fieldByName("Name").setAsString("c");
    table.post();
    EXPECT_EQ(namesInOrder(table), std::vector<std::string>{"c"});
    // After the records are emptied, the memo of the new record is NULL, and no earlier memo shows
    // through.
    EXPECT_EQ(table.fieldByName("Notes").asString(), "") << "old memos are gone with their records";
    // Emptying an open table keeps it open, with no records.
    table.emptyTable();
    EXPECT_TRUE(table.active());
    EXPECT_EQ(table.recordCount(), 0);
}

TEST_F(TableTest, RolledBackTransactionLeavesNoRecord) {
    test::writeTable(dir.path(), peopleTable(), {{{"Name", "a"s}}});
    table.open();
    table.startTransaction();
    table.append();
    table.fieldByName("Name").setAsString("b");
    table.post();
    // Within the transaction the count includes the uncommitted record.
    EXPECT_EQ(table.recordCount(), 2);
    table.rollback();
    EXPECT_EQ(namesInOrder(table), std::vector<std::string>{"a"});
    table.close();
    table.open();
    EXPECT_EQ(namesInOrder(table), std::vector<std::string>{"a"});
}

TEST_F(TableTest, SettingsChangeOnlyWhileClosed) {
    createTableFiles(dir.path(), peopleTable());
    table.open();
    EXPECT_THROW(table.setExclusive(true), EDatabaseError);
    EXPECT_THROW(table.setTableName("Other"), EDatabaseError);
    // Opening the table connected the database, so its directory can no longer change.
    EXPECT_THROW(database.setDirectory("/"), EDatabaseError) << "connected by the open";
}

TEST_F(TableTest, EncipheredTableTakesWritesAndStaysEnciphered) {
    test::writeTable(dir.path(), peopleTable(), {{{"Name", "first"s}}}, "pw-1");
    session.addPassword("pw-1");
    table.open();
    table.append();
    table.fieldByName("Name").setAsString("second-visible-marker");
    table.fieldByName("Notes").setAsString("memo-visible-marker");
    table.post();
    table.close();
    for (const auto& [name, bytes] : test::snapshot(dir.path())) {
        EXPECT_EQ(bytes.find("visible-marker"), std::string::npos) << name;
        // rfind with position 0 checks that each file begins with "TDMKSEAL", and the check above
        // shows no marker text appears in plain form in any file.
        EXPECT_EQ(bytes.rfind("TDMKSEAL", 0), 0u) << name;
    }
    table.setIndexName("ByName");
    table.open();
    // The sealed files still serve keyed lookup and memo reads after reopening.
    ASSERT_TRUE(table.findKey("second-visible-marker"));
    EXPECT_EQ(table.fieldByName("Notes").asString(), "memo-visible-marker");
    EXPECT_EQ(table.recordCount(), 2);
}

TEST(TableCreation, RefusesNamesThatAreNoIdentifiers) {
    test::TempDir dir;
    // Rejected: a table name with a space, a field name with a quote and semicolon, two field
    // names that differ only in case (which lookup without regard to case could not tell apart), a
    // Memo definition, and an index over a field that does not exist. Every one must throw without
    // leaving any file.
    const TableDef bad[] = {
        {"Bad Name", {{"A", FieldKind::Text}}, {}},
        {"T", {{"A\"; DROP", FieldKind::Text}}, {}},
        {"T", {{"A", FieldKind::Text}, {"a", FieldKind::Integer}}, {}},
        {"T", {{"A", FieldKind::Memo}}, {}},
        {"T", {{"A", FieldKind::Text}}, {{"I", "B", false}}},
    };
    for (const TableDef& definition : bad)
        EXPECT_THROW(createTableFiles(dir.path(), definition), EDatabaseError) << definition.name;
    EXPECT_TRUE(test::snapshot(dir.path()).empty());
}

TEST(DatabaseConnect, FailsForAMissingDirectory) {
    Session session;
    Database database(session);
    database.setDirectory("/nonexistent/tidemark-folder");
    // connect fails on the missing folder, and the database stays disconnected.
    EXPECT_THROW(database.connect(), EDatabaseError);
    EXPECT_FALSE(database.connected());
}

} // namespace

namespace {

TEST(TableFromElsewhere, TriggersAndViewsStoredInTheFilesNeverRun) {
    test::TempDir dir;
    test::writeTable(dir.path(), peopleTable(), {{{"Name", "a"s}}});
    {
        auto dat = sqlite::Connection::openFile(dir / "People.DAT", false);
        // If this trigger ran, every post would delete all records. The count of 2 below shows it
        // never ran.
        dat.exec("CREATE TRIGGER wipe AFTER INSERT ON records BEGIN DELETE FROM records; END");
    }
    Session session;
    Database database(session);
    database.setDirectory(dir.path());
    Table table(database, "PeopleTable");
    table.setTableName("People");
    table.open();
    table.append();
    table.fieldByName("Name").setAsString("b");
    table.post();
    EXPECT_EQ(table.recordCount(), 2);
    table.close();

    {
        // Replacing the records table with a view of the same name must make the open fail. The
        // DAT is reported as damaged instead of being read through the view.
        auto dat = sqlite::Connection::openFile(dir / "People.DAT", false);
        dat.exec(
            "ALTER TABLE records RENAME TO stored; CREATE VIEW records AS SELECT * FROM stored");
    }
    try {
        table.open();
        FAIL() << "opened a table whose records are a view";
    } catch (const EDatabaseError& error) {
        EXPECT_NE(std::string(error.what()).find("People.DAT' is damaged"), std::string::npos)
            << error.what();
    }
}

} // namespace

namespace {

// The POSIX record locks (SQLite's) that this process holds on a file, from /proc/locks.
int posixLocksHeld(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return 0;
    const std::string inode = ":" + std::to_string(info.st_ino) + " ";
    const std::string pid = " " + std::to_string(getpid()) + " ";
    std::istringstream lines(test::readFile("/proc/locks"));
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        count += line.find("POSIX") != std::string::npos && line.find(pid) != std::string::npos &&
                 line.find(inode) != std::string::npos;
    return count;
}

// POSIX locks belong to the process. Closing any descriptor of a file drops all of the process's
// locks on it, so other components must not close the writer's descriptors while they come and go.
TEST(TableLocks, OtherComponentsComingAndGoingKeepATransactionsLock) {
    test::TempDir dir;
    test::writeTable(dir.path(), peopleTable(), {{{"Name", "a"s}}});
    Session session;
    Database database(session);
    database.setDirectory(dir.path());
    Table writer(database, "Writer");
    writer.setTableName("People");
    writer.open();
    writer.startTransaction();
    writer.append();
    writer.fieldByName("Name").setAsString("b");
    writer.post();
    const int held = posixLocksHeld(dir / "People.DAT");
    ASSERT_GT(held, 0);

    {
        Table reader(database, "Reader");
        reader.setTableName("People");
        reader.open();
        reader.close();
        Query query(database);
        query.setSQL("SELECT COUNT(*) AS n FROM People");
        query.open();
    }
    EXPECT_EQ(posixLocksHeld(dir / "People.DAT"), held)
        << "closing another component's files released the writer's lock";
    writer.commit();
    // After commit, the process holds no lock on the DAT.
    EXPECT_EQ(posixLocksHeld(dir / "People.DAT"), 0);
}

// In a child process: opens People, starts a transaction and posts six records of 1 MiB each,
// too much for SQLite's cache, so pages are half written and a journal is on disk. Then calls
// `thenInChild` and dies without committing or closing anything.
template <typename ThenInChild>
pid_t forkWriterMidTransaction(const std::filesystem::path& folder, ThenInChild thenInChild) {
    // The parent gets the child's id, or -1 if fork failed, and returns at once. Only the child
    // runs the rest.
    const pid_t writer = fork();
    if (writer != 0)
        return writer;
    Session session;
    Database database(session);
    database.setDirectory(folder);
    Table table(database, "Writer");
    table.setTableName("People");
    table.open();
    table.startTransaction();
    for (int i = 0; i < 6; ++i) {
        table.append();
        table.fieldByName("Name").setAsString("lost" + std::to_string(i));
        // 1 << 20 is 1,048,576 bytes, so the six records carry 6 MiB of memo text.
        table.fieldByName("Notes").setAsString(std::string(1 << 20, 'x'));
        table.post();
    }
    thenInChild();
    // _exit skips destructors and atexit handlers. The child therefore ends without committing,
    // rolling back or closing, as a crashed writer would.
    _exit(0);
}

// One record "kept" in People, and the journal of a writer that died in a transaction after it.
void leaveDeadWritersJournal(const test::TempDir& dir) {
    // ASSERT failures here only return from this helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    test::writeTable(dir.path(), peopleTable(), {{{"Name", "kept"s}, {"Notes", "n"s}}});
    const pid_t writer = forkWriterMidTransaction(dir.path(), [] {});
    ASSERT_GE(writer, 0);
    int status = 0;
    waitpid(writer, &status, 0);
    // An exit status of 0 shows the child reached _exit after posting all six records.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A writer that dies in the middle of a transaction too big for SQLite's cache leaves its pages
// half written and a journal behind. Readers must see the table as it was before.
TEST(TableInterruptedWrite, ReadersSeeTheTableAsBeforeTheWrite) {
    test::TempDir dir;
    ASSERT_NO_FATAL_FAILURE(leaveDeadWritersJournal(dir));
    // The memos went to the BLB, so the journal left behind belongs to the BLB.
    ASSERT_TRUE(std::filesystem::exists(dir / "People.BLB-journal"));

    Session session;
    Database database(session);
    database.setDirectory(dir.path());
    Table reader(database, "Reader");
    reader.setTableName("People");
    reader.setReadOnly(true);
    reader.open();
    // The reader must find only "kept" with its memo "n", and so must a query below. None of the
    // dead writer's records may appear.
    EXPECT_EQ(reader.recordCount(), 1);
    EXPECT_EQ(reader.fieldByName("Notes").asString(), "n");
    Query query(database);
    query.setSQL("SELECT Name, Notes FROM People");
    query.open();
    EXPECT_EQ(query.recordCount(), 1);
    EXPECT_EQ(query.fieldByName("Name").asString(), "kept");
}

// The journal of a dead writer over files this user may not write cannot be rolled back; the
// reader is told that, not that the table is damaged or that all is well.
TEST(TableInterruptedWrite, ARollbackThatFailsIsReported) {
    test::TempDir dir;
    ASSERT_NO_FATAL_FAILURE(leaveDeadWritersJournal(dir));
    // With the files at 0444 and the folder at 0555, the journal can be neither played back nor
    // removed.
    for (const char* name : {"People.DAT", "People.IDX", "People.BLB"})
        ::chmod((dir / name).c_str(), 0444);
    ::chmod(dir.path().c_str(), 0555);

    Session session;
    Database database(session);
    database.setDirectory(dir.path());
    Table reader(database, "Reader");
    reader.setTableName("People");
    reader.setReadOnly(true);
    std::string message = "(opened)";
    {
        test::ModesEnforced modes;
        try {
            reader.open();
        } catch (const EDatabaseError& error) {
            message = error.what();
        }
    }
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_TRUE(message.starts_with("Table 'People' cannot be opened: an interrupted write could "
                                    "not be rolled back ("))
        << message;
    // The failed rollback left the journal in place.
    EXPECT_TRUE(std::filesystem::exists(dir / "People.BLB-journal"));
}

// Another process in the middle of writing a large transaction holds the files; a reader must hear
// that the table is in use, not that it is damaged.
TEST(TableInterruptedWrite, TableBusyInAnotherProcessIsInUseNotDamaged) {
    test::TempDir dir;
    test::writeTable(dir.path(), peopleTable(), {{{"Name", "kept"s}}});
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    // The child reports through toParent that it has posted, then blocks on toChild. It therefore
    // keeps its transaction and locks open until the parent has tried its open.
    const pid_t writer = forkWriterMidTransaction(dir.path(), [&] {
        char byte = 1;
        (void)!write(toParent[1], &byte, 1);
        (void)!read(toChild[0], &byte, 1);
    });
    ASSERT_GE(writer, 0);
    char byte = 0;
    // The parent waits for the child's byte, so the query runs only while the child is
    // mid-transaction.
    ASSERT_EQ(read(toParent[0], &byte, 1), 1);

    Session session;
    Database database(session);
    database.setDirectory(dir.path());
    Query query(database);
    query.setSQL("SELECT Name FROM People");
    std::string message;
    try {
        query.open();
    } catch (const EDatabaseError& error) {
        message = error.what();
    }
    (void)!write(toChild[1], &byte, 1);
    waitpid(writer, nullptr, 0);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        close(fd);
    EXPECT_EQ(message, "Table 'People' cannot be opened: it is in use");
}

} // namespace
