/*
 * Builds the definition of the script table, listing every field in table order with its kind and
 * adding one index on Name. Numbered fields come from addNumbered, which appends stem1 through
 * stemN in sequence. The table holds more fields than SE3Record copies, such as BPageLength,
 * UserAgent, Country and Notes.
 */
#include "engine/script/ScriptTable.h"

namespace tidemark::script_table {

namespace {

using db::FieldKind;

// Example: stem "TruncEnd" with count 5 appends TruncEnd1 to TruncEnd5 in that order; a count of 0
// or less appends nothing.
void addNumbered(db::TableDef& table, const std::string& stem, int count, FieldKind kind) {
    for (int n = 1; n <= count; ++n)
        table.fields.push_back({stem + std::to_string(n), kind});
}

} // namespace

db::TableDef definition() {
    db::TableDef table;
    table.name = tableName;
    auto add = [&table](const char* name, FieldKind kind) { table.fields.push_back({name, kind}); };
    add("Name", FieldKind::Text);
    add("HomePage", FieldKind::Text);
    add("Method1", FieldKind::Boolean);
    // The counts 10 and 5 are written out here. CopyScriptRecord looks up as many numbered names
    // as SE3Record's urlPartCount, replacementCount and cutCount give, and a name missing from the
    // table makes that copy fail.
    addNumbered(table, "AString", 10, FieldKind::Text);
    addNumbered(table, "AValue", 10, FieldKind::Text);
    add("APageLength", FieldKind::Integer);
    addNumbered(table, "BString", 10, FieldKind::Text);
    addNumbered(table, "BValue", 10, FieldKind::Text);
    add("BPageLength", FieldKind::Integer);
    add("OffsetField", FieldKind::Text);
    add("OffsetValue", FieldKind::Integer);
    add("StartKey", FieldKind::Text);
    add("EndKey", FieldKind::Text);
    add("ReverseStartKey", FieldKind::Text);
    addNumbered(table, "ReplaceThis", 10, FieldKind::Text);
    addNumbered(table, "ReplaceWith", 10, FieldKind::Text);
    addNumbered(table, "TruncStart", 5, FieldKind::Text);
    addNumbered(table, "TruncEnd", 5, FieldKind::Text);
    add("TagFirst", FieldKind::Boolean);
    add("WordConnector", FieldKind::Text);
    add("Delay", FieldKind::Integer);
    add("Delay2", FieldKind::Integer);
    add("UserAgent", FieldKind::Integer);
    add("IncPlanB", FieldKind::Memo);
    add("StartKeyPlanB", FieldKind::Memo);
    add("Country", FieldKind::Text);
    add("Notes", FieldKind::Memo);
    table.indexes.push_back({indexName, "Name", false});
    return table;
}

} // namespace tidemark::script_table
