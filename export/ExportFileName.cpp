/*
 * Builds the wizard's starting file name from a folder, and takes the folder back out of a file
 * name.
 */
#include "export/ExportFileName.h"

namespace tidemark::exporting {

std::string exportFileName(std::string_view exportFolder) {
    std::string name(exportFolder);
    // Examples: "/home/x" gives "/home/x/Tidemark", "/" gives "/Tidemark", and "" gives
    // "Tidemark".
    if (!name.empty() && name.back() != '/')
        name += '/';
    return name + "Tidemark";
}

std::string folderOfFileName(std::string_view fileName) {
    const std::size_t slash = fileName.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    if (slash == 0)
        return "/";
    return std::string(fileName.substr(0, slash));
}

} // namespace tidemark::exporting
