#pragma once

#include <string>
#include <string_view>

namespace tidemark::exporting {

// The name the wizard starts from: "Tidemark" (no extension) in the export folder. A folder that
// already ends with "/" (the root folder) gets no second one, and no folder at all gives the name
// alone, so that an empty folder comes back empty from folderOfFileName.
std::string exportFileName(std::string_view exportFolder);

// The folder of a file name: the name up to its last "/", without that "/", except that the root
// folder keeps it ("/Tidemark" gives "/"). A name without "/" gives "". So a folder taken through
// exportFileName and back is the folder it was, the root folder included.
std::string folderOfFileName(std::string_view fileName);

} // namespace tidemark::exporting
