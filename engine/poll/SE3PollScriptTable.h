#pragma once

#include "engine/poll/PollScriptTable.h"

namespace tidemark {

namespace db {
class Table;
}

// The poll's view of the open script table component SE3Table (index SEName).
class SE3PollScriptTable final : public PollScriptTable {
public:
    explicit SE3PollScriptTable(db::Table& table) : table_(table) {}

    bool FindKey(const std::string& name) override;
    void CopyScriptRecord(PollState& state) override;

private:
    db::Table& table_;
};

} // namespace tidemark
