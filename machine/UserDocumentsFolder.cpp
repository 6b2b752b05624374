#include "machine/UserDocumentsFolder.h"

#include "platform/files/ReadableFile.h"

#include <cstdlib>
#include <sstream>

namespace tidemark {

namespace {

// The file holds a handful of "XDG_..._DIR" lines.
constexpr std::size_t maxUserDirsFileSize = 1024 * 1024;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::string documentsFolderFromUserDirs(const std::string& text, const std::string& home) {
    std::istringstream lines(text);
    std::string line;
    std::string found;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(lines, line)) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        std::string value = line.substr(start + key.size());
        while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
            value.pop_back();
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            continue;
        value = value.substr(1, value.size() - 2);
        // The format allows only an absolute path or one relative to $HOME.
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        else if (value.empty() || value.front() != '/')
            continue;
        found = value; // the last entry wins, as for a shell that sources the file
    }
    if (found.empty())
        return {};
    found = withoutTrailingSlashes(found);
    return found == withoutTrailingSlashes(home) ? std::string() : found;
}

std::string GetSpecialFolder(int csidl) {
    if (csidl != CSIDL_PERSONAL)
        return {};
    const std::string home = environment("HOME");
    std::string config = environment("XDG_CONFIG_HOME");
    if (config.empty() || config.front() != '/') {
        if (home.empty())
            return {};
        config = home + "/.config";
    }
    try {
        return documentsFolderFromUserDirs(
            readWholeFile(config + "/user-dirs.dirs", maxUserDirsFileSize), home);
    } catch (const EFileReadError&) {
        return {}; // as when the user has no such file
    }
}

} // namespace tidemark
