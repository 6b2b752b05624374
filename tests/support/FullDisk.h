#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// A disk that fills up: a small file system of its own (tmpfs) mounted over a folder in a child
// process's private mount namespace, so nothing outside the child sees it and it is gone with the
// child. Writes into it fail with ENOSPC, as on a full disk.
namespace tidemark::test {

// Runs `action` in a child process on a file system of `bytes` mounted over `folder` and returns
// what it returns (its report: a message, what the folder holds). nullopt when the system lets
// no process mount a file system of its own (no user namespaces); a test then skips.
std::optional<std::string> onFullDisk(const std::filesystem::path& folder, std::size_t bytes,
                                      const std::function<std::string()>& action);

} // namespace tidemark::test
