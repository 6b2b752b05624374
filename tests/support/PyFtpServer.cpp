/*
 * Starts pyftpdlib as a child /usr/bin/python3 process whose stdin and stdout are pipes, then
 * reads the port the child prints as its first line. The object keeps the child's pid and the
 * write end of its stdin until stop() ends both. The constructor either finishes with a known port
 * or throws after stopping whatever it started. stop() clears pid_ and toChild_, so calling it a
 * second time does nothing.
 */
#include "tests/support/PyFtpServer.h"

#include "tests/support/TestPaths.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tidemark::test {

namespace {

// This is the limit on the whole wait for the first line, not on each read.
constexpr int StartTimeoutMs = 10000;

// The first line the child prints: the port. Bounded in time, so a broken server fails the test
// instead of hanging it.
int readPort(int fd) {
    std::string line;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(StartTimeoutMs);
    // Reads until a newline has arrived. Each poll waits only for the time left, so partial output
    // cannot stretch the wait past the deadline. stoi then parses the leading digits and stops at
    // the newline.
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd waiting{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&waiting, 1, static_cast<int>(left.count())) <= 0)
            throw std::runtime_error("pyftpdlib did not start in time");
        char buffer[64];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // read returns 0 only once every write end of the pipe is closed. That is why the
        // constructor closes its own copy of output[1] before reading, so that only the child's
        // exit can end the stream.
        if (n <= 0)
            throw std::runtime_error("pyftpdlib ended before it started serving");
        line.append(buffer, static_cast<std::size_t>(n));
    }
    return std::stoi(line);
}

} // namespace

PyFtpServer::PyFtpServer(const std::filesystem::path& root, const std::string& user,
                         const std::string& password) {
    int output[2];
    int input[2];
    // O_CLOEXEC keeps these pipe ends out of the child, except where dup2 places them on stdin and
    // stdout: dup2 clears the flag on the new descriptor.
    if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(input, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot create pipes for pyftpdlib");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    // pyftpdlib looks up its own current folder on every CWD and drops the session when that
    // fails: the server must not stand in the test's current folder, which a test may remove.
    const std::string rootText = std::filesystem::absolute(root).string();
    posix_spawn_file_actions_addchdir_np(&actions, rootText.c_str());
    const std::string script = (sourceDir() / "tests/support/pyftpd_server.py").string();
    std::vector<char*> argv{
        const_cast<char*>("/usr/bin/python3"), const_cast<char*>(script.c_str()),
        const_cast<char*>(rootText.c_str()),   const_cast<char*>(user.c_str()),
        const_cast<char*>(password.c_str()),   nullptr};
    const int spawned =
        ::posix_spawn(&pid_, "/usr/bin/python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    ::close(input[0]);
    // The child's stdin is held open through toChild_ for as long as the server lives. The code
    // here only closes it, in stop().
    toChild_ = input[1];
    if (spawned != 0) {
        ::close(output[0]);
        ::close(toChild_);
        throw std::runtime_error("cannot start /usr/bin/python3");
    }
    // A throwing constructor never runs the destructor. So any failure to learn the port
    // terminates and reaps the child here, before the error is passed on.
    try {
        port_ = readPort(output[0]);
    } catch (...) {
        ::close(output[0]);
        stop();
        throw;
    }
    ::close(output[0]);
}

PyFtpServer::~PyFtpServer() {
    stop();
}

void PyFtpServer::stop() {
    // SIGTERM is followed by a blocking waitpid, which returns only once the child has exited and
    // also reaps it.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    if (toChild_ >= 0) {
        ::close(toChild_);
        toChild_ = -1;
    }
}

} // namespace tidemark::test
