#pragma once

#include <filesystem>
#include <string>

namespace tidemark::test {

// Runs `script` with the system's /usr/bin/python3 and `argument` as its one argument; returns
// what it printed. A failing script fails the calling test.
std::string runPython(const std::string& script, const std::filesystem::path& argument);

} // namespace tidemark::test
