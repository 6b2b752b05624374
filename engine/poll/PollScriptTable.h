#pragma once

#include "engine/pages/PollState.h"

#include <string>

namespace tidemark {

// The script table SE3 as a poll run uses it: find an engine's record through the index SEName,
// then copy the current record into the run's script copy and line lists.
class PollScriptTable {
public:
    virtual ~PollScriptTable() = default;

    // Makes the record whose Name is `name` the current one; false when there is none (the
    // current record then stays where it was).
    virtual bool FindKey(const std::string& name) = 0;
    // Overwrites state.SE3_Record from the current record and refills state.TemplateList (memo
    // IncPlanB) and state.AnchorList (memo StartKeyPlanB). Raises the table's error for a missing
    // field.
    virtual void CopyScriptRecord(PollState& state) = 0;
};

} // namespace tidemark
