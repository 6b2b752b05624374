#pragma once

#include "engine/script/ScriptRecord.h"
#include "engine/text/Text.h"

namespace tidemark {

namespace db {
class Table;
}

// Copies the script table's current record into `record`, field by field in the record's member
// order, then refills `templateList` from IncPlanB and `anchorList` from StartKeyPlanB. A field the
// table lacks raises its database error; the members copied before it keep their new values.
void CopyScriptRecord(db::Table& table, SE3Record& record, text::LineList& templateList,
                      text::LineList& anchorList);

} // namespace tidemark
