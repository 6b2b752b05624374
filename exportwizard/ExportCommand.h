#pragma once

#include "engine/results/ResultsModel.h"
#include "export/ExportKind.h"
#include "export/ExportOptions.h"

#include <functional>
#include <string>
#include <string_view>

namespace tidemark {

namespace db {
class Table;
}

// The export wizard as the export command uses it; the window's wizard and test doubles
// implement it.
class ExportWizardRunner {
public:
    virtual ~ExportWizardRunner() = default;
    virtual exporting::DataFormats& dataFormats() = 0;
    virtual void setFileName(const std::string& fileName) = 0;
    // The file the user chose when the wizard was finished; the name set before otherwise.
    virtual std::string fileName() const = 0;
    virtual void setSpecificationDir(const std::string& folder) = 0;
    // Shows the wizard modally and writes the file when the user finishes it. Returns normally
    // after a cancel and after a write the wizard reported as failed.
    virtual void Execute() = 0;
};

struct ExportContext {
    db::Table& stagingTable;
    const ResultsModel& grid;
    ExportWizardRunner& wizard;
    std::string& exportFolder;              // TDExportFolder: follows the wizard's file name
    const std::string& specificationFolder; // Cfg
    std::string_view shortDateFormat;
};

// The export command: asks which text the link columns give (`chooseKind` shows the export type
// dialog and destroys it again), fills the staging table from the grid, gives the wizard the date
// layout, file name and specification folder, runs it, lets the export folder follow the file
// name and closes the staging table, also when a step fails.
void RunExportCommand(const std::function<exporting::ExportKind()>& chooseKind,
                      const ExportContext& context);

} // namespace tidemark
