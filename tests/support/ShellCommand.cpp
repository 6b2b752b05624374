/*
 * Quotes text for a POSIX shell, and runs a command line through popen to gather its standard
 * output and exit code.
 */
#include "tests/support/ShellCommand.h"

#include <cstdio>

#include <sys/wait.h>

namespace tidemark::test {

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

CommandOutcome runShellCommand(const std::string& command) {
    CommandOutcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return outcome;
    char buffer[4096];
    while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
        outcome.output.append(buffer, n);
    const int status = pclose(pipe);
    // A command ended by a signal gives -1, as does a popen that failed above.
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

} // namespace tidemark::test
