#pragma once

#include <functional>
#include <string>

class QWidget;

namespace tidemark {

// Whether the script table is in `dataFolder`: its SE3.DAT as a plain file (a folder of that name
// is no table).
bool scriptTablePresent(const std::string& dataFolder);

// The start-up's check for the script table in `dataFolder`: without it the user is asked, on
// `owner`, to download the scripts, and `download` runs on OK. False when the table is still
// missing after a download: the user has been told that the program ends. A declined download
// returns true, and the window opens without engines.
bool checkScriptTable(QWidget* owner, const std::string& dataFolder,
                      const std::function<void()>& download);

} // namespace tidemark
