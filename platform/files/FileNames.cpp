/*
 * Derives folder names and length-limited entry names from strings, on bytes alone, without
 * touching the file system.
 */
#include "platform/files/FileNames.h"

namespace tidemark {

std::string fileFolder(const std::string& fileName) {
    const std::size_t slash = fileName.rfind('/');
    if (slash == std::string::npos)
        return {};
    const bool keepSlash = slash == 0 || fileName[slash - 1] == '/';
    return fileName.substr(0, keepSlash ? slash + 1 : slash);
}

std::string fittedName(std::string_view base, std::string_view ending, std::size_t room) {
    // When room is no larger than the ending, kept is 0 and all of base goes.
    const std::size_t kept = room > ending.size() ? room - ending.size() : 0;
    if (base.size() > kept) {
        std::size_t cut = kept;
        // Steps back over UTF-8 continuation bytes: base "abé" (4 bytes) with kept 3 has a
        // continuation byte at 3, so it is cut to "ab".
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80)
            --cut;
        base = base.substr(0, cut);
    }
    std::string name(base);
    name += ending;
    return name;
}

} // namespace tidemark
