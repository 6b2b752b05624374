/*
 * Fills an SE3Record from the current record of a db::Table, plus two line lists from its memo
 * fields. RecordReader wraps the table and does each fieldByName lookup and conversion, and
 * CopyScriptRecord calls it in member order. Numbered field names such as AString1 to AString10
 * are built once in function-local statics and shared by every later call. Each member is assigned
 * as soon as its field is read, so a failing lookup leaves earlier members updated and later ones
 * as they were.
 */
#include "engine/script/CopyScriptRecord.h"

#include "platform/tables/Table.h"

#include <string>

namespace tidemark {

namespace {

template <std::size_t N> using NumberedNames = std::array<std::string, N>;

// "AString1" ... "AString10": made once, as a poll copies a record per engine.
template <std::size_t N> NumberedNames<N> numbered(const char* stem) {
    NumberedNames<N> names;
    for (std::size_t i = 0; i < N; ++i)
        names[i] = stem + std::to_string(i + 1);
    return names;
}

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
    // Alternates first[i] and second[i], so AString1, AValue1, AString2 and so on are read
    // interleaved; that order decides which members are already set if a field is missing.
    template <std::size_t N>
    void textPairs(const NumberedNames<N>& firstNames, std::array<std::string, N>& first,
                   const NumberedNames<N>& secondNames, std::array<std::string, N>& second) {
        for (std::size_t i = 0; i < N; ++i) {
            text(firstNames[i], first[i]);
            text(secondNames[i], second[i]);
        }
    }
    // The memo's text replaces the list's contents through setText rather than being stored in the
    // record.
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
    constexpr std::size_t parts = SE3Record::urlPartCount;
    // Initialized once, on the first call. The counts come from SE3Record, so each name array has
    // exactly as many names as the array it fills.
    static const auto aStrings = numbered<parts>("AString"), aValues = numbered<parts>("AValue"),
                      bStrings = numbered<parts>("BString"), bValues = numbered<parts>("BValue");
    constexpr std::size_t replacements = SE3Record::replacementCount;
    static const auto replaceThis = numbered<replacements>("ReplaceThis"),
                      replaceWith = numbered<replacements>("ReplaceWith");
    static const auto truncStarts = numbered<SE3Record::cutCount>("TruncStart"),
                      truncEnds = numbered<SE3Record::cutCount>("TruncEnd");
    read.textPairs(aStrings, record.AString, aValues, record.AValue);
    read.integer("APageLength", record.APageLength);
    read.textPairs(bStrings, record.BString, bValues, record.BValue);
    read.text("OffsetField", record.OffsetField);
    read.integer("OffsetValue", record.OffsetValue);
    read.text("StartKey", record.StartKey);
    read.text("EndKey", record.EndKey);
    read.text("ReverseStartKey", record.ReverseStartKey);
    read.textPairs(replaceThis, record.ReplaceThis, replaceWith, record.ReplaceWith);
    read.textPairs(truncStarts, record.TruncStart, truncEnds, record.TruncEnd);
    read.boolean("TagFirst", record.TagFirst);
    read.text("WordConnector", record.WordConnector);
    read.integer("Delay", record.Delay);
    read.integer("Delay2", record.Delay2);
    read.lines("IncPlanB", templateList);
    read.lines("StartKeyPlanB", anchorList);
}

} // namespace tidemark
