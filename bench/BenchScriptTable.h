#pragma once

#include <filesystem>
#include <string>

namespace tidemark::bench {

// A temporary folder holding an SE3 of `engineCount` engines with realistic scripts, enciphered
// with `password` (plain SQLite files when it is empty), removed with the object.
class ScriptTableFolder final {
public:
    ScriptTableFolder(int engineCount, const std::string& password);
    ~ScriptTableFolder();
    ScriptTableFolder(const ScriptTableFolder&) = delete;
    ScriptTableFolder& operator=(const ScriptTableFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace tidemark::bench
