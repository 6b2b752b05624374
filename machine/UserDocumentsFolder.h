#pragma once

#include <string>

namespace tidemark {

// The shell's number of the user's personal documents folder.
inline constexpr int CSIDL_PERSONAL = 5;

// The path of a special folder without a trailing "/", or "" when there is none. Only the
// documents folder is known: XDG_DOCUMENTS_DIR of the user's XDG user dirs file
// ($XDG_CONFIG_HOME/user-dirs.dirs, else ~/.config/user-dirs.dirs). A folder not configured
// there, or configured as the home folder itself (which the XDG rules read as "none"), gives "".
std::string GetSpecialFolder(int csidl);

// The XDG_DOCUMENTS_DIR entry of a user-dirs.dirs text with $HOME expanded; "" when none.
std::string documentsFolderFromUserDirs(const std::string& text, const std::string& home);

} // namespace tidemark
