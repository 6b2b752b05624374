#pragma once

#include <array>
#include <optional>
#include <vector>

namespace tidemark {

// The button kinds of the message dialog.
enum MessageButtons : int {
    mbOK = 0,
    mbOKCancel = 1,
    mbAbortRetryIgnore = 2,
    mbYesNoCancel = 3,
    mbYesNo = 4,
    mbRetryCancel = 5,
};

// Modal results: the answer a dialog closes with; mrNone keeps it open.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

// The code of a hidden button.
inline constexpr int kHiddenButtonCode = -1;

struct MessageButton {
    const char* caption;
    int code;
};

// The dialog's three buttons, left to right, for a kind; an empty place is a hidden button. A kind
// outside 0 to 5 gets the single OK button, so the dialog can always be answered.
std::array<std::optional<MessageButton>, 3> messageButtonsOf(int kind);

// The modal result a button with this code answers.
int modalResultForCode(int code);

// Left edges of the first `count` buttons of width `buttonWidth` laid out on a panel of width
// `panelWidth`. Two buttons start where the pair would be centred with a gap of 10, yet stand 5
// apart, so the pair sits 3 pixels left of the centre: the dialog has always looked so.
std::vector<int> messageButtonLefts(int panelWidth, int buttonWidth, int count);

} // namespace tidemark
