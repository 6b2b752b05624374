/*
 * Forks a child that mounts a size-limited tmpfs over the folder inside private namespaces and
 * runs the action there, while the parent waits. The child's text comes back through a pipe, and
 * its exit status tells the parent whether mounting failed, the action failed, or the text is
 * complete.
 */
#include "tests/support/FullDisk.h"

#include <cstdio>
#include <fstream>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tidemark::test {

namespace {

// Exit code for a child that could not set up its mount, told apart from the 0 and 1 the child
// otherwise ends with.
constexpr int refused = 97;

bool writeText(const char* path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out.flush());
}

// Root may mount in a mount namespace of its own; anyone else first becomes root of a user
// namespace that maps to itself.
bool privateMounts() {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid == 0 && ::unshare(CLONE_NEWNS) == 0)
        return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    // Writing deny to setgroups comes first because gid_map cannot be written before it; each map
    // makes the caller's own id appear as 0 inside, one id wide.
    return writeText("/proc/self/setgroups", "deny") &&
           writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
           writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

} // namespace

std::optional<std::string> onFullDisk(const std::filesystem::path& folder, std::size_t bytes,
                                      const std::function<std::string()>& action) {
    int report[2];
    if (::pipe(report) != 0)
        return std::nullopt;
    std::fflush(nullptr); // or the child would write the parent's buffered output again
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        const std::string size = "size=" + std::to_string(bytes);
        if (!privateMounts() ||
            ::mount("tidemark-full", folder.c_str(), "tmpfs", 0, size.c_str()) != 0)
            ::_exit(refused);
        const std::string text = action();
        const bool sent =
            ::write(report[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(report[1]);
    std::string text;
    char buffer[4096];
    // Reading ends only when every write end is closed, which is why the parent closed its copy
    // first; the child's copy closes when the child exits.
    for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == refused)
        return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "(the child ended abnormally)";
    return text;
}

} // namespace tidemark::test
