#pragma once

#include <exception>
#include <functional>
#include <string>

namespace tidemark {

// The application's exception display: every error that no handler catches is shown in a message
// box captioned with the application title, with the error icon and an OK button.

// The text shown for an error message: the message, with a full stop appended when its last
// character sorts after "." (so "...for 'Name'" or "...failed." get none).
std::string exceptionDisplayText(const std::string& message);

// Shows the display for a message, over the active window, and waits for OK.
void showExceptionMessage(const std::string& message);
void showException(const std::exception& error);

// Runs an event handler; an error it raises is shown by the display and the program goes on.
// Every handler that can raise runs through this, because errors must not unwind through Qt.
void runShowingErrors(const std::function<void()>& handler);

} // namespace tidemark
