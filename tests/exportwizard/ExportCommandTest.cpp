/*
 * Tests `RunExportCommand` against a `FakeWizard` standing in for the export wizard and a real
 * staging table in a temporary folder. The fixture writes an empty staging table and points the
 * database at it. `run` hands the command a context holding the table, a grid, the wizard, the
 * export folder and the config folder, and its kind dialog always answers `LinksOnly`. While
 * running, the fake records the start name, whether the table was open and how many rows it held;
 * it then picks a name, cancels or throws. The tests check how the export folder follows a chosen
 * name, that the table ends closed on every path, and that a date error stops the command before
 * the wizard.
 */
#include "exportwizard/ExportCommand.h"

#include "engine/script/ExportStagingTable.h"
#include "exportwizard/ExportStaging.h"
#include "platform/Exceptions.h"
#include "platform/tables/Database.h"
#include "platform/tables/Session.h"
#include "platform/tables/Table.h"
#include "tests/exportwizard/ExportTestSupport.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/TableFixtures.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

namespace tidemark {
namespace {

using exporting::ExportKind;

// Records what the command hands the wizard; "finishes" with a chosen name or cancels.
class FakeWizard final : public ExportWizardRunner {
public:
    exporting::DataFormats& dataFormats() override { return formats; }
    void setFileName(const std::string& name) override { fileName_ = name; }
    std::string fileName() const override { return fileName_; }
    void setSpecificationDir(const std::string& folder) override { specificationDir = folder; }
    // Reads the staging table only while it is open, so `rowsSeen` counts what the command staged
    // before handing over. A failure is thrown before the name changes. With no `chosenName`,
    // `fileName_` stays as the command set it, which is how a cancel looks to the command.
    void Execute() override {
        ++runs;
        startName = fileName_;
        tableOpenDuringRun = table != nullptr && table->active();
        if (table != nullptr && table->active())
            rowsSeen = ReadStagingTable(*table, exporting::tidemarkColumns()).rows.size();
        if (fail)
            throw Exception("the wizard broke");
        if (!chosenName.empty())
            fileName_ = chosenName;
    }

    exporting::DataFormats formats;
    std::string specificationDir;
    std::string startName;
    std::string chosenName; // empty: the user cancels
    // Set by the fixture to the same table the command fills. With it left null, `Execute` reads
    // nothing.
    db::Table* table = nullptr;
    bool fail = false;
    bool tableOpenDuringRun = false;
    std::size_t rowsSeen = 0;
    int runs = 0;

private:
    std::string fileName_;
};

class ExportCommand : public ::testing::Test {
protected:
    // The staging table must exist on disk before the command can open and fill it.
    ExportCommand() {
        test::writeTable(dir_.path(), export_staging_table::definition(), {});
        database_.setDirectory(dir_.path());
        table_.setTableName(export_staging_table::tableName);
        wizard_.table = &table_;
    }
    // The default short date format reads the month-first date cells most tests use. The first
    // test passes a day-first format instead.
    void run(const ResultsModel& grid, std::string_view shortDateFormat = "M/d/yyyy") {
        RunExportCommand(
            [this] {
                ++dialogs_;
                return ExportKind::LinksOnly;
            },
            ExportContext{table_, grid, wizard_, folder_, cfg_, shortDateFormat});
    }

    test::TempDir dir_;
    db::Session session_;
    db::Database database_{session_};
    db::Table table_{database_, "TDTable"};
    FakeWizard wizard_;
    // The command reads this through the context and writes the chosen file's folder back into it.
    std::string folder_ = "/home/ann/Documents";
    const std::string cfg_ = "/opt/tidemark/Cfg/";
    int dialogs_ = 0;
};

TEST_F(ExportCommand, RunsTheWizardOnTheFilledTableAndFollowsTheChosenFolder) {
    wizard_.chosenName = "/srv/reports/ranks.html";
    // Under dd.MM.yyyy the command hands the wizard '.' as date separator and DMY order, as
    // checked below.
    run(test::gridWithRows({{"05.03.2026", 1, 1, "a"}, {"06.03.2026", 2, 1, "b"}}), "dd.MM.yyyy");
    EXPECT_EQ(dialogs_, 1);
    EXPECT_EQ(wizard_.runs, 1);
    // The start name is the export folder joined with Tidemark, with no extension.
    EXPECT_EQ(wizard_.startName, "/home/ann/Documents/Tidemark");
    EXPECT_EQ(wizard_.specificationDir, cfg_);
    EXPECT_TRUE(wizard_.tableOpenDuringRun);
    EXPECT_EQ(wizard_.rowsSeen, 2u);
    EXPECT_EQ(wizard_.formats.DateSeparator, '.');
    EXPECT_EQ(wizard_.formats.Order, exporting::DateOrder::doDMY);
    // The folder follows the chosen file's folder.
    EXPECT_EQ(folder_, "/srv/reports");
    EXPECT_FALSE(table_.active());
}

TEST_F(ExportCommand, ACancelledWizardLeavesTheFolderAndTheStagedRows) {
    // Includes the root and an empty folder. Each start must survive three cancelled runs
    // unchanged.
    for (const std::string start : {"/home/ann/Documents", "/", ""}) {
        folder_ = start;
        for (int exportRun = 0; exportRun < 3; ++exportRun)
            run(test::gridWithRows({{"3/5/2026", 1, 1, "a"}, {"3/5/2026", 2, 1, "b"}}));
        EXPECT_EQ(folder_, start);
        EXPECT_FALSE(table_.active());
        table_.open();
        // Each run empties the table before staging, so three runs of two rows leave two records,
        // not six.
        EXPECT_EQ(table_.recordCount(), 2);
        table_.close();
    }
}

TEST_F(ExportCommand, ADateErrorRunsNoWizardAndTheNextExportWorks) {
    // The empty result row left after the only result was deleted.
    const std::string message = test::messageOf([&] { run(ResultsModel()); });
    EXPECT_EQ(message, "'' is not a valid date and time");
    EXPECT_EQ(wizard_.runs, 0);
    EXPECT_EQ(folder_, "/home/ann/Documents");
    EXPECT_FALSE(table_.active());

    // A second run after the error must stage and export as usual, so the failed run left the
    // table closed and usable.
    wizard_.chosenName = "/tmp/Tidemark.txt";
    run(test::gridWithRows({{"3/5/2026", 1, 1, "a"}}));
    EXPECT_EQ(wizard_.runs, 1);
    EXPECT_EQ(wizard_.rowsSeen, 1u);
    EXPECT_EQ(folder_, "/tmp");
}

TEST_F(ExportCommand, TheTableIsClosedWhenTheWizardFails) {
    wizard_.fail = true;
    EXPECT_EQ(test::messageOf([&] {
                  run(test::gridWithRows({{"3/5/2026", 1, 1, "a"}}));
              }),
              "the wizard broke");
    // The table is closed and the folder kept even though the wizard's exception passed through
    // the command.
    EXPECT_FALSE(table_.active());
    EXPECT_EQ(folder_, "/home/ann/Documents");
}

} // namespace
} // namespace tidemark
