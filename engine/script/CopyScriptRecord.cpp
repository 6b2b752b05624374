#include "engine/script/CopyScriptRecord.h"

#include "platform/tables/Table.h"

#include <string>

namespace tidemark {

namespace {

// Reads the table's fields into the record's members, one at a time in member order, so that a
// missing field stops the copy with the members before it already replaced.
class RecordReader final {
public:
    explicit RecordReader(db::Table& table) : table_(table) {}

    void text(const std::string& field, std::string& member) {
        member = table_.fieldByName(field).asString();
    }
    void integer(const std::string& field, int& member) {
        member = table_.fieldByName(field).asInteger();
    }
    void boolean(const std::string& field, bool& member) {
        member = table_.fieldByName(field).asBoolean();
    }
    template <std::size_t N>
    void textPairs(const char* firstStem, std::array<std::string, N>& first, const char* secondStem,
                   std::array<std::string, N>& second) {
        for (std::size_t i = 0; i < N; ++i) {
            const std::string number = std::to_string(i + 1);
            text(firstStem + number, first[i]);
            text(secondStem + number, second[i]);
        }
    }
    void lines(const std::string& field, text::LineList& list) {
        list.setText(table_.fieldByName(field).asString());
    }

private:
    db::Table& table_;
};

} // namespace

void CopyScriptRecord(db::Table& table, SE3Record& record, text::LineList& templateList,
                      text::LineList& anchorList) {
    RecordReader read(table);
    read.text("Name", record.Name);
    read.text("HomePage", record.HomePage);
    read.boolean("Method1", record.Method1);
    read.textPairs("AString", record.AString, "AValue", record.AValue);
    read.integer("APageLength", record.APageLength);
    read.textPairs("BString", record.BString, "BValue", record.BValue);
    read.text("OffsetField", record.OffsetField);
    read.integer("OffsetValue", record.OffsetValue);
    read.text("StartKey", record.StartKey);
    read.text("EndKey", record.EndKey);
    read.text("ReverseStartKey", record.ReverseStartKey);
    read.textPairs("ReplaceThis", record.ReplaceThis, "ReplaceWith", record.ReplaceWith);
    read.textPairs("TruncStart", record.TruncStart, "TruncEnd", record.TruncEnd);
    read.boolean("TagFirst", record.TagFirst);
    read.text("WordConnector", record.WordConnector);
    read.integer("Delay", record.Delay);
    read.integer("Delay2", record.Delay2);
    read.lines("IncPlanB", templateList);
    read.lines("StartKeyPlanB", anchorList);
}

} // namespace tidemark
