/*
 * Finds the source, data and build trees from build-time macros, makes a private temporary folder
 * for each test, and reads or writes whole files as raw bytes, throwing when it cannot.
 */
#include "tests/support/TestPaths.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <stdlib.h>

namespace tidemark::test {

std::filesystem::path dataDir() {
    return std::filesystem::path(TIDEMARK_SOURCE_DIR) / "tests/data";
}
std::filesystem::path binaryDir() {
    return TIDEMARK_BINARY_DIR;
}
std::filesystem::path sourceDir() {
    return TIDEMARK_SOURCE_DIR;
}

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tidemark-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place with a unique suffix and creates the folder,
    // so afterwards pattern holds the folder's real path.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    // Removal errors are swallowed, so the destructor never throws, even when the folder is
    // already gone.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The state is checked after the write, so both a file that would not open and a failed write
    // throw.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace tidemark::test
