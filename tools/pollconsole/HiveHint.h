#pragma once

#include <optional>
#include <string>

namespace tidemark::console {

// When the settings hive is missing, unreadable or lacks the File Locations key, a line that names
// the hive file and says how to make one; nothing when the hive looks usable. The program's own
// messages (an empty DataFolder, a missing number) say what failed but not where the setting
// lives.
std::optional<std::string> hiveHint();

} // namespace tidemark::console
