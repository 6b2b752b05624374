#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tidemark::test {

// What can stand where a program expects a file: things that block an open, fail a read, or
// never end.
enum class HostileFile { fifo, folder, endlessDevice };

struct HostileFileCase {
    std::string name;
    HostileFile kind;
};

// A FIFO no one writes to, a folder, and a symbolic link to /dev/zero, in this order (an endless
// read last, since a reader that takes it keeps growing).
const std::vector<HostileFileCase>& hostileFileCases();

// Names a parameterised test's cases after their kinds.
struct HostileFileCaseName {
    template <typename ParamInfo> std::string operator()(const ParamInfo& info) const {
        return info.param.name;
    }
};

// Makes `kind` at `path`.
void makeHostileFile(const std::filesystem::path& path, HostileFile kind);

// Runs `read` on a thread of its own and waits a few seconds for it; what it raises is raised
// again here. A read still running then is taken for a hang: a FIFO at `path` gets a writer, so
// that an open blocked on it returns, and the answer is false.
bool finishesWithoutHanging(const std::function<void()>& read, const std::filesystem::path& path);

// A file of `size` bytes that starts with `start` and holds nothing but a hole after it: it costs
// no disk space, yet reading it whole costs its size in memory.
void makeSparseFile(const std::filesystem::path& path, const std::string& start,
                    unsigned long long size);

// How far the process's peak resident memory rose above what it used before `work`, in bytes.
long long peakMemoryGrowth(const std::function<void()>& work);

} // namespace tidemark::test
