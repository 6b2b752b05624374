/*
 * Builds leftovers for tests of cleanup code. These are temporaries and staging folders left
 * behind as if their process had been killed, entries dated one hour back, and user files whose
 * names share a target's atomic-write prefix. UserLookAlikes creates its entries in its
 * constructor; lost() later reports those that no longer hold their original text.
 */
#include "tests/support/StaleEntries.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/Temporaries.h"
#include "tests/support/KilledChild.h"
#include "tests/support/TestPaths.h"

#include <algorithm>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tidemark::test {

namespace {

namespace fs = std::filesystem;

// Each look-alike file's tail after the prefix and the text it holds.
const std::vector<std::string> fileTails = {"notes", "a1B2c3d4e5F6", "Ab3dEf", "backup.old"};
// The look-alike folder and the one file made inside it, so the folder is not empty.
const std::string folderTail = "backup";
const std::string folderFile = "kept.txt";

void setBack(const fs::path& path) {
    // Sets both access and modification time to one hour before now, in whole seconds.
    // AT_SYMLINK_NOFOLLOW dates a symbolic link itself rather than its target.
    const timespec hourAgo{std::time(nullptr) - 3600, 0};
    const timespec times[2] = {hourAgo, hourAgo};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

} // namespace

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void ageEntries(const fs::path& folder) {
    std::error_code error;
    // With the error_code overloads, a missing or unreadable folder yields no entries instead of
    // throwing.
    for (const auto& entry : fs::recursive_directory_iterator(folder, error))
        setBack(entry.path());
    for (const auto& entry : fs::directory_iterator(folder, error))
        setBack(entry.path()); // after their contents, which moved the folders' times
}

std::string killedTemporaryFile(const fs::path& folder, const std::string& prefix) {
    std::string path;
    // The descriptor is closed without removing the path, so the file stays on disk. Only its name
    // within `folder` is returned.
    const int fd = createLockedFile(folder, prefix, path);
    if (fd < 0)
        throw std::runtime_error("cannot make a temporary in " + folder.string());
    ::close(fd);
    return fs::path(path).filename().string();
}

std::string killedStagingFolder(const fs::path& folder, const std::string& prefix) {
    TempDir note;
    // The lambda ends with _exit, which skips the TemporaryFolder destructor, so the folder and
    // its file stay. The folder's name comes back through a file in `note`, which is read after
    // waitpid.
    const pid_t child = runInChild([&] {
        const TemporaryFolder staging(folder, prefix);
        writeFile(staging.path() / "SE3.DAT", "half a table");
        writeFile(note / "name", staging.path().filename().string());
        ::_exit(0); // as a kill would: the folder stays
    });
    int status = 0;
    ::waitpid(child, &status, 0);
    return readFile(note / "name");
}

UserLookAlikes::UserLookAlikes(const fs::path& target)
    : folder_(target.parent_path()), prefix_(atomicWritePrefix(target)) {
    for (const std::string& tail : fileTails)
        writeFile(folder_ / (prefix_ + tail), "the user's " + tail);
    fs::create_directory(folder_ / (prefix_ + folderTail));
    writeFile(folder_ / (prefix_ + folderTail) / folderFile, "the user's backup");
    // Dates every entry, and the file inside the folder, one hour back, so all of them look old to
    // an age check.
    for (const std::string& name : names()) {
        if (fs::is_directory(folder_ / name))
            setBack(folder_ / name / folderFile);
        setBack(folder_ / name);
    }
}

std::vector<std::string> UserLookAlikes::names() const {
    std::vector<std::string> names;
    for (const std::string& tail : fileTails)
        names.push_back(prefix_ + tail);
    names.push_back(prefix_ + folderTail);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> UserLookAlikes::lost() const {
    std::vector<std::string> lost;
    std::error_code error;
    for (const std::string& tail : fileTails)
        if (!fs::is_regular_file(folder_ / (prefix_ + tail), error) ||
            readFile(folder_ / (prefix_ + tail)) != "the user's " + tail)
            lost.push_back(prefix_ + tail);
    const fs::path kept = folder_ / (prefix_ + folderTail) / folderFile;
    // The folder is judged only by its one file; other files added inside it are not checked.
    if (!fs::is_regular_file(kept, error) || readFile(kept) != "the user's backup")
        lost.push_back(prefix_ + folderTail);
    return lost;
}

} // namespace tidemark::test
