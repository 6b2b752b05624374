#pragma once

#include <string>

namespace tidemark::update {

// What the update run does to its window. The Qt window implements it; tests record it.
class UpdateWindow {
public:
    virtual ~UpdateWindow() = default;
    // The hourglass for the whole application while busy, else the default cursor.
    virtual void setBusyCursor(bool busy) = 0;
    // The "Run" button.
    virtual void setRunEnabled(bool enabled) = 0;
    // The "Close" button together with the Close item of the system menu (and so the close box).
    virtual void setCloseEnabled(bool enabled) = 0;
    // The status memo: emptied, or one text added as its new last line. A text with line breaks
    // shows as several lines (see memoLines).
    virtual void clearMemo() = 0;
    virtual void addMemoLine(const std::string& text) = 0;
    // The progress bar, 0 to 100.
    virtual void setProgress(int position) = 0;
    // A warning box with an OK button that the user has to acknowledge.
    virtual void showWarning(const std::string& text) = 0;
};

} // namespace tidemark::update
