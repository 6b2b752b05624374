/*
 * Forks a child that runs the callback and sends its string back through a pipe. A thrown
 * exception becomes "exception: " plus its message, and a child that exits abnormally or nonzero
 * yields "child process failed: " plus whatever it sent.
 */
#include "tests/platform/registry/HiveTestSupport.h"

#include <cstdlib>
#include <exception>

#include <sys/wait.h>
#include <unistd.h>

namespace tidemark::test {

std::string runInChildProcess(const std::function<std::string()>& check) {
    int channel[2];
    if (::pipe(channel) != 0)
        return "cannot create a pipe";
    const pid_t child = ::fork();
    if (child < 0)
        return "cannot fork";
    if (child == 0) {
        ::close(channel[0]);
        std::string result;
        try {
            result = check();
        } catch (const std::exception& error) {
            result = std::string("exception: ") + error.what();
        }
        // The whole result must go out in one write, or the child exits with status 1.
        const bool sent = ::write(channel[1], result.data(), result.size()) ==
                          static_cast<ssize_t>(result.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    // The parent has closed its write end, so read returns 0 once the child exits, and the loop
    // ends.
    std::string result;
    char buffer[512];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A signal or a nonzero status marks failure, with whatever the child sent appended.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child process failed: " + result;
    return result;
}

} // namespace tidemark::test
