#pragma once

#include <filesystem>
#include <string>

namespace tidemark::test {

// The source tree's tests/data folder, for fixtures.
std::filesystem::path dataDir();
// The build tree's root, where the tools (table builder, demo engine) are built.
std::filesystem::path binaryDir();
// The source tree's root.
std::filesystem::path sourceDir();

// A fresh folder under the temp folder, removed with everything in it when the object dies.
class TempDir final {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

} // namespace tidemark::test
