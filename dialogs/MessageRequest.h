#pragma once

#include "dialogs/MessageButtons.h"

#include <QString>

class QWidget;

namespace tidemark {

// What a caller asks of the message dialog.
struct MessageRequest {
    QWidget* owner = nullptr;
    int buttonKind = mbOK;
    QString caption;
    // HTML: centred paragraphs, line breaks and links.
    QString message;
    // When false, nothing is shown and the answer is mrNone.
    bool show = true;
    // Registry value under "Software\Veltrami\MsgShow" that stores the do-not-show choice; empty
    // for no check box.
    QString valueName;
};

} // namespace tidemark
