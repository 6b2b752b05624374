/*
 * Maps a message dialog kind to up to three captioned buttons with codes. It also maps a button's
 * code to the modal result it closes with, and computes the buttons' left edges on the panel.
 */
#include "dialogs/MessageButtons.h"

namespace tidemark {

// In every kind, empty places come only after filled ones, so the shown buttons always start from
// the left.
std::array<std::optional<MessageButton>, 3> messageButtonsOf(int kind) {
    const MessageButton ok{"OK", 6};
    const MessageButton cancel{"Cancel", 5};
    const MessageButton retry{"Retry", 1};
    const MessageButton yes{"Yes", 3};
    const MessageButton no{"No", 4};
    switch (kind) {
    case mbOKCancel:
        return {ok, cancel, std::nullopt};
    case mbAbortRetryIgnore:
        return {MessageButton{"Abort", 0}, retry, MessageButton{"Ignore", 2}};
    case mbYesNoCancel:
        return {yes, no, cancel};
    case mbYesNo:
        return {yes, no, std::nullopt};
    case mbRetryCancel:
        return {retry, cancel, std::nullopt};
    default:
        return {ok, std::nullopt, std::nullopt};
    }
}

int modalResultForCode(int code) {
    // Indexed by button code: "Abort" has code 0 and gives mrAbort, and "OK" has code 6 and gives
    // mrOk. The hidden code -1 falls outside the table and gives mrNone.
    static constexpr std::array<int, 7> results{mrAbort, mrRetry,  mrIgnore, mrYes,
                                                mrNo,    mrCancel, mrOk};
    if (code < 0 || code >= static_cast<int>(results.size()))
        return mrNone;
    return results[static_cast<std::size_t>(code)];
}

std::vector<int> messageButtonLefts(int panelWidth, int buttonWidth, int count) {
    constexpr int gap = 5;
    if (count <= 0)
        return {};
    // Panel 257 and button 73: one button starts at 92. Two start at (257 - 156) / 2 = 50 and 128.
    // Three start at (257 - 229) / 2 = 14, 92 and 170.
    int left = count == 1 ? panelWidth / 2 - buttonWidth / 2
                          : (panelWidth - (count * buttonWidth + 10)) / 2;
    std::vector<int> lefts;
    for (int i = 0; i < count; ++i, left += buttonWidth + gap)
        lefts.push_back(left);
    return lefts;
}

} // namespace tidemark
