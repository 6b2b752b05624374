#pragma once

#include <string>

namespace tidemark {

// The registry key under HKEY_LOCAL_MACHINE that keeps the message dialog's do-not-show choices.
inline constexpr char kShowChoiceKey[] = "Software\\Veltrami\\MsgShow";

// Stores one do-not-show choice as the text "false" (do not show the message again) or "true".
// The key is opened, never created: when it is missing or cannot be written this raises
// ERegistryException "Failed to set data for '<valueName>'".
void saveShowChoice(const std::string& valueName, bool doNotShowAgain);

} // namespace tidemark
