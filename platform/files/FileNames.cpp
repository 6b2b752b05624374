#include "platform/files/FileNames.h"

namespace tidemark {

std::string fileFolder(const std::string& fileName) {
    const std::size_t slash = fileName.rfind('/');
    if (slash == std::string::npos)
        return {};
    const bool keepSlash = slash == 0 || fileName[slash - 1] == '/';
    return fileName.substr(0, keepSlash ? slash + 1 : slash);
}

} // namespace tidemark
