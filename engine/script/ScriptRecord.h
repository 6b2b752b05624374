#pragma once

#include <array>
#include <string>

namespace tidemark {

// The copy of one search-engine script that a poll holds while it works on one engine: the text,
// integer and boolean fields of a record of table SE3 from Name to Delay2, in the table's order.
// Numbered fields are arrays: AString[0] holds the field AString1, and so on. The memos IncPlanB
// and StartKeyPlanB are not part of it; the run keeps them as the line lists TemplateList and
// AnchorList.
struct SE3Record {
    static constexpr int urlPartCount = 10;
    static constexpr int replacementCount = 10;
    static constexpr int cutCount = 5;

    std::string Name;
    std::string HomePage;
    bool Method1 = false;
    std::array<std::string, urlPartCount> AString;
    std::array<std::string, urlPartCount> AValue;
    int APageLength = 0;
    std::array<std::string, urlPartCount> BString;
    std::array<std::string, urlPartCount> BValue;
    std::string OffsetField;
    int OffsetValue = 0;
    std::string StartKey;
    std::string EndKey;
    std::string ReverseStartKey;
    std::array<std::string, replacementCount> ReplaceThis;
    std::array<std::string, replacementCount> ReplaceWith;
    std::array<std::string, cutCount> TruncStart;
    std::array<std::string, cutCount> TruncEnd;
    bool TagFirst = false;
    std::string WordConnector;
    int Delay = 0;
    int Delay2 = 0;
};

} // namespace tidemark
