/*
 * Makes things that stand where a file is expected and measures how code under test copes with
 * them: whether a read ends within a bound, and how far resident memory rose. Timing uses a
 * detached thread and a future; memory figures come from the Linux files under /proc/self.
 */
#include "tests/support/HostileFiles.h"

#include <chrono>
#include <exception>
#include <fstream>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tidemark::test {

namespace {

// A field of /proc/self/status in bytes ("VmRSS:   1234 kB").
long long statusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    // A line such as "VmRSS:   1234 kB" matches "VmRSS:"; stoll skips the spaces and stops at "
    // kB", giving 1234 * 1024 = 1263616 bytes.
    while (std::getline(status, line))
        if (line.starts_with(field + ":"))
            return std::stoll(line.substr(field.size() + 1)) * 1024;
    throw std::runtime_error("no " + field + " in /proc/self/status");
}

} // namespace

const std::vector<HostileFileCase>& hostileFileCases() {
    static const std::vector<HostileFileCase> cases{{"Fifo", HostileFile::fifo},
                                                    {"Folder", HostileFile::folder},
                                                    {"LinkToDevZero", HostileFile::endlessDevice}};
    return cases;
}

void makeHostileFile(const std::filesystem::path& path, HostileFile kind) {
    std::filesystem::create_directories(path.parent_path());
    switch (kind) {
    case HostileFile::fifo:
        if (::mkfifo(path.c_str(), 0600) != 0)
            throw std::runtime_error("cannot make the FIFO " + path.string());
        return;
    case HostileFile::folder:
        std::filesystem::create_directory(path);
        return;
    case HostileFile::endlessDevice:
        std::filesystem::create_symlink("/dev/zero", path);
        return;
    }
}

bool finishesWithoutHanging(const std::function<void()>& read, const std::filesystem::path& path) {
    // Shared so that the detached thread can still set the promise after this function has
    // returned.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    // Detached: a reader that never returns must not keep the test from ending.
    std::thread([read, done] {
        try {
            read();
            done->set_value();
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    }).detach();
    if (finished.wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
        finished.get(); // what the read raised, raised here
        return true;
    }
    // A reader blocked opening the FIFO is released once a writer opens it; O_NONBLOCK keeps this
    // open from blocking, and the open fails when no reader holds the FIFO. The second wait lets a
    // released reader end before the writer closes.
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) {
        finished.wait_for(std::chrono::seconds(5));
        ::close(writer);
    }
    return false;
}

void makeSparseFile(const std::filesystem::path& path, const std::string& start,
                    unsigned long long size) {
    {
        std::ofstream out(path, std::ios::binary);
        out << start;
    }
    // Closing the stream first writes `start`; resize_file then extends the file with a hole that
    // reads as zeros.
    std::filesystem::resize_file(path, size);
}

long long peakMemoryGrowth(const std::function<void()>& work) {
    // Writing 5 resets the peak to the present use (Linux 4.0 and later).
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
    }
    // Growth is the peak after minus the use before: work that takes 10 MB for a moment and then
    // frees it still reports about 10 MB.
    const long long before = statusBytes("VmRSS");
    work();
    return statusBytes("VmHWM") - before;
}

} // namespace tidemark::test
