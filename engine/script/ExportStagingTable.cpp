/*
 * Builds the definition of the export staging table: its name, six typed fields in the order
 * results are exported, and an empty index list.
 */
#include "engine/script/ExportStagingTable.h"

namespace tidemark::export_staging_table {

db::TableDef definition() {
    using db::FieldKind;
    return db::TableDef{tableName,
                        {{"xDate", FieldKind::DateTime},
                         {"Rank", FieldKind::Integer},
                         {"Page", FieldKind::Integer},
                         {"URL", FieldKind::Text},
                         {"SearchTerm", FieldKind::Text},
                         {"SearchEngine", FieldKind::Text}},
                        {}};
}

} // namespace tidemark::export_staging_table
