/*
 * Writes a script into a fresh temporary folder, runs it through popen with the path and the
 * argument in single quotes, and returns all of its standard output. Problems become gtest
 * failures rather than exceptions.
 */
#include "tests/support/PythonScript.h"

#include "tests/support/TestPaths.h"

#include <cstdio>

#include <gtest/gtest.h>

namespace tidemark::test {

std::string runPython(const std::string& script, const std::filesystem::path& argument) {
    TempDir folder;
    writeFile(folder / "script.py", script);
    const std::string command =
        "/usr/bin/python3 '" + (folder / "script.py").string() + "' '" + argument.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return {};
    }
    std::string output;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    // pclose returns the shell's wait status, so only a normal exit with code 0 compares equal.
    EXPECT_EQ(::pclose(pipe), 0) << "python3 failed on " << argument;
    return output;
}

} // namespace tidemark::test
