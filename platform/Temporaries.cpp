/*
 * Creates temporary folders and files that stay under an exclusive flock while their process
 * lives, and removes those whose lock nobody holds. Creation and cleaning meet through that lock.
 * TemporaryFolder and createLockedFile make an entry and then lock it through lockFresh.
 * removeStaleTemporaries takes a non-blocking lock on each matching entry and deletes the entry
 * only when it gets that lock. As the two may run at once in different processes, lockFresh checks
 * after locking that the name still leads to the locked entry.
 */
#include "platform/Temporaries.h"

#include "platform/Exceptions.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tidemark {

namespace {

// Device and inode number together identify the entry; the name alone cannot tell a removed entry
// from one made again under it.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Locks the fresh entry at `path`. A cleaner may have taken it for stale in the moment between
// its creation and the lock and removed it; false then, and the caller makes another.
bool lockFresh(int fd, const std::string& path) {
    // Waits while a cleaner holds its probe lock; a signal restarts the wait, any other error
    // gives up.
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR)
            return false;
    struct stat held {
    }, named{};
    // lstat rather than stat, so a symbolic link put at the name does not pass for the locked
    // entry.
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && sameFile(held, named);
}

// Nothing of ours loops for ever when the folder keeps refusing.
constexpr int attempts = 100;

} // namespace

void removeStaleTemporaries(const std::filesystem::path& folder, std::string_view prefix) {
    // An empty prefix would match every entry of the folder, so nothing is removed then.
    if (prefix.empty())
        return;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix))
            continue;
        const std::filesystem::path path = folder / std::string(name);
        // O_NOFOLLOW makes the open fail on a symbolic link, so links are skipped without being
        // followed.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        // LOCK_NB fails while a live process holds the lock, and the lock taken here is held until
        // the removal ends.
        if (::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        ::close(fd); // drops the lock
    }
    ::closedir(dir);
}

TemporaryFolder::TemporaryFolder(const std::filesystem::path& parent, const std::string& prefix) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // mkdtemp overwrites the six X in place, so each attempt builds its pattern afresh.
        std::string pattern = (parent / (prefix + "XXXXXX")).string();
        // mkdtemp draws new names by itself, so a failure here is final and falls through to the
        // throw.
        if (::mkdtemp(pattern.data()) == nullptr)
            break;
        fd_ = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0 && lockFresh(fd_, pattern)) {
            path_ = pattern;
            return;
        }
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    throw EFileError("Cannot create a temporary folder in '" + parent.string() +
                     "': " + std::strerror(errno));
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // The content is removed before the descriptor closes, so the lock keeps cleaners off until
    // the folder is gone.
    std::filesystem::remove_all(path_, ignored);
    ::close(fd_);
}

int createLockedFile(const std::filesystem::path& folder, const std::string& prefix,
                     std::string& path) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string pattern = (folder / (prefix + "XXXXXX")).string();
        // mkostemp creates the file for reading and writing with mode 0600 and adds O_CLOEXEC.
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        if (lockFresh(fd, pattern)) {
            path = pattern;
            return fd;
        }
        ::close(fd);
    }
    // Every file made was lost to a cleaner; EAGAIN tells the caller that a later try may succeed.
    errno = EAGAIN;
    return -1;
}

} // namespace tidemark
