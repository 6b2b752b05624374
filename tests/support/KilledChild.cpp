/*
 * Forks children that run test bodies and later ends them with SIGKILL, reaping each one so that
 * no zombie is left.
 */
#include "tests/support/KilledChild.h"

#include <csignal>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace tidemark::test {

pid_t runInChild(const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            body();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    return child;
}

bool killWhen(pid_t child, const std::function<bool()>& ready, std::chrono::milliseconds patience) {
    if (child < 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!ready() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(child, SIGKILL);
    int status = 0;
    // Retried until it reaps the child, so an interrupted wait is not taken as the child's end.
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

} // namespace tidemark::test
