#pragma once

#include <string>

// Running the project's programs as a user would, from a shell command line.
namespace tidemark::test {

struct CommandOutcome {
    int exitCode = -1;  // -1 when the command did not exit normally
    std::string output; // what it wrote, standard output and error together when the command
                        // says 2>&1
};

// The text in single quotes for a POSIX shell, whatever it holds.
std::string shellQuoted(const std::string& text);

// Runs `command` with /bin/sh and collects its standard output.
CommandOutcome runShellCommand(const std::string& command);

} // namespace tidemark::test
