/*
 * Passes the poll's script-table calls to the open table: the key lookup goes straight through,
 * and record copying uses the shared CopyScriptRecord.
 */
#include "engine/poll/SE3PollScriptTable.h"

#include "engine/script/CopyScriptRecord.h"
#include "platform/tables/Table.h"

namespace tidemark {

bool SE3PollScriptTable::FindKey(const std::string& name) {
    return table_.findKey(name);
}

void SE3PollScriptTable::CopyScriptRecord(PollState& state) {
    tidemark::CopyScriptRecord(table_, state.SE3_Record, state.TemplateList, state.AnchorList);
}

} // namespace tidemark
