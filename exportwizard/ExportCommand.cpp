/*
 * Runs one export from the grid through the wizard. The kind is chosen first because the staging
 * table is filled according to it. The closing guard is built only after the fill, so from then on
 * the table is closed on every exit, exceptions included.
 */
#include "exportwizard/ExportCommand.h"

#include "export/ExportDateFormats.h"
#include "export/ExportFileName.h"
#include "exportwizard/ExportStaging.h"
#include "platform/tables/Table.h"

namespace tidemark {

namespace {

class ClosesTable final {
public:
    // Holds a reference only; the table must outlive the guard.
    explicit ClosesTable(db::Table& table) : table_(table) {}
    ~ClosesTable() { table_.close(); }
    ClosesTable(const ClosesTable&) = delete;
    // Copying is deleted so the table is closed exactly once.
    ClosesTable& operator=(const ClosesTable&) = delete;

private:
    db::Table& table_;
};

} // namespace

void RunExportCommand(const std::function<exporting::ExportKind()>& chooseKind,
                      const ExportContext& context) {
    const exporting::ExportKind kind = chooseKind();
    FillStagingTable(context.stagingTable, context.grid, kind, context.shortDateFormat);
    const ClosesTable closes(context.stagingTable);
    exporting::SetExportDateFormats(context.wizard.dataFormats(), context.shortDateFormat);
    context.wizard.setFileName(exporting::exportFileName(context.exportFolder));
    context.wizard.setSpecificationDir(context.specificationFolder);
    context.wizard.Execute();
    // After a cancel this is the name set above, so the folder stays as it was.
    context.exportFolder = exporting::folderOfFileName(context.wizard.fileName());
}

} // namespace tidemark
