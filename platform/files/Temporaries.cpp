/*
 * Names, creates and removes temporaries. Each name is a stem, eight random letters and four check
 * letters computed from the rest, so the cleaner takes only names it could have made.
 * TemporaryFolder and createLockedFile draw names with temporaryName, create the entry exclusively
 * and lock it, and draw again on a clash. removeStaleTemporaries hands each matching name to
 * removeIfStale. That removes the entry only when it is owned by the effective user, older than
 * the grace period, the same entry once opened and unlocked. A staging folder must hold a marker
 * file, or be empty, to count as ours.
 */
#include "platform/files/Temporaries.h"

#include "platform/Exceptions.h"
#include "platform/files/FileNames.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <random>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tidemark {

namespace {

constexpr std::string_view letters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t randomLength = 8;
constexpr std::size_t checkLength = 4;
// Twelve letters follow every stem, which is why temporaryStem gives the stem NAME_MAX less twelve
// bytes.
constexpr std::size_t codeLength = randomLength + checkLength;
// Inside each staging folder.
constexpr const char* markerName = ".tidemark-temporary";

// Nothing of ours loops for ever when the folder keeps refusing.
constexpr int attempts = 100;

// FNV-1a with a final mix, salted so that the check is ours alone.
std::string checkOf(std::string_view stemAndRandom) {
    std::uint64_t hash = 14695981039346656037ULL;
    const auto add = [&hash](std::string_view text) {
        for (const unsigned char c : text) {
            hash ^= c;
            hash *= 1099511628211ULL;
        }
    };
    // The salt is hashed first, so the check differs from a plain hash of the same name.
    add("tidemark temporary\n");
    add(stemAndRandom);
    // The mix spreads high bits into the low ones, which the modulo below reads first.
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    std::string check(checkLength, ' ');
    // Each letter takes the hash modulo the alphabet size and divides it away, so the four letters
    // are the hash's lowest digits in that base.
    for (char& c : check) {
        c = letters[hash % letters.size()];
        hash /= letters.size();
    }
    return check;
}

std::string randomLetters() {
    // One generator per thread, seeded once, so threads draw names without sharing state.
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string text(randomLength, ' ');
    for (char& c : text)
        c = letters[random() % letters.size()];
    return text;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Locks the fresh entry at `path`. A cleaner may have taken it for stale in the moment between
// its creation and the lock and removed it; false then, and the caller makes another.
bool lockFresh(int fd, const std::string& path) {
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR)
            return false;
    struct stat held {
    }, named{};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && sameFile(held, named);
}

bool ownedAndLeft(const struct stat& info) {
    // An entry changed less than the grace period ago is kept even when unlocked; a clock set back
    // makes the difference negative and also keeps it.
    const std::time_t now = std::time(nullptr);
    return info.st_uid == ::geteuid() && now - info.st_mtime >= temporaryGracePeriod.count();
}

// A folder is one of our staging folders when it holds our marker; an empty one with our name is
// one whose process was killed before it could place the marker, and holds nothing to lose.
bool ourFolder(int folderFd) {
    struct stat marker {};
    // A symbolic link or a folder under the marker's name does not count as the marker.
    if (::fstatat(folderFd, markerName, &marker, AT_SYMLINK_NOFOLLOW) == 0)
        return S_ISREG(marker.st_mode);
    // fdopendir takes over its descriptor and closedir closes it, so a duplicate is read and
    // folderFd stays open for the caller.
    const int fd = ::dup(folderFd);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (dir == nullptr) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    bool empty = true;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty;
}

bool writeMarker(int folderFd) {
    // O_EXCL makes creation fail when anything already has that name, a symbolic link included.
    const int fd = ::openat(folderFd, markerName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

void removeIfStale(int folderFd, const std::filesystem::path& folder, const std::string& name) {
    // Only a regular file or a folder is opened at all: opening a device or a FIFO can act.
    struct stat named {};
    // This first look goes by name; the checks are repeated on the opened descriptor because the
    // entry may change in between.
    if (::fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !(S_ISREG(named.st_mode) || S_ISDIR(named.st_mode)) || !ownedAndLeft(named))
        return;
    const int fd = ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat held {};
    // sameFile ties the descriptor to the entry inspected above; the lock is taken last and
    // succeeds only when no live process holds one.
    const bool ours = ::fstat(fd, &held) == 0 && sameFile(held, named) &&
                      (S_ISREG(held.st_mode) || ourFolder(fd)) && ownedAndLeft(held) &&
                      ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (ours) {
        // A file is unlinked relative to the folder descriptor; a folder with content needs
        // remove_all by path.
        if (S_ISREG(held.st_mode)) {
            ::unlinkat(folderFd, name.c_str(), 0);
        } else {
            std::error_code ignored;
            std::filesystem::remove_all(folder / name, ignored);
        }
    }
    ::close(fd); // drops the lock
}

} // namespace

std::string temporaryStem(std::string_view base, std::string_view stemEnd) {
    return fittedName(base, stemEnd, NAME_MAX - codeLength);
}

std::string temporaryName(std::string_view stem) {
    std::string name(stem);
    name += randomLetters();
    name += checkOf(name);
    return name;
}

bool isTemporaryName(std::string_view name, std::string_view stemEnd) {
    // Too short to hold the stem end and the twelve code letters.
    if (name.size() < stemEnd.size() + codeLength)
        return false;
    const std::string_view code = name.substr(name.size() - codeLength);
    const std::string_view stem = name.substr(0, name.size() - codeLength);
    if (!stem.ends_with(stemEnd) || code.find_first_not_of(letters) != std::string_view::npos)
        return false;
    // Recomputes the check over stem and random letters and compares it with the last four
    // letters.
    return checkOf(name.substr(0, name.size() - checkLength)) == code.substr(randomLength);
}

void removeStaleTemporaries(const std::filesystem::path& folder, std::string_view stemEnd) {
    const std::filesystem::path where = folder.empty() ? "." : folder;
    DIR* dir = ::opendir(where.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir))
        if (isTemporaryName(entry->d_name, stemEnd))
            removeIfStale(::dirfd(dir), where, entry->d_name);
    ::closedir(dir);
}

TemporaryFolder::TemporaryFolder(const std::filesystem::path& parent, const std::string& prefix) {
    // Stays EAGAIN when every attempt met an existing name.
    int error = EAGAIN;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const std::string name = temporaryName(prefix);
        const std::string path = (parent / name).string();
        if (::mkdir(path.c_str(), 0700) != 0) {
            error = errno;
            // A clash draws a new name; any other mkdir failure ends the attempts.
            if (error == EEXIST)
                continue;
            break;
        }
        fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // The marker comes only after the lock; until then the folder is empty, and ourFolder
        // still counts it as ours.
        if (fd_ >= 0 && lockFresh(fd_, path) && writeMarker(fd_)) {
            path_ = path;
            return;
        }
        error = errno;
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        std::error_code ignored;
        // The half-made folder is removed so a failed attempt leaves nothing behind.
        std::filesystem::remove_all(path, ignored);
    }
    throw EAtomicWriteError(EAtomicWriteError::Step::create, error,
                            "Cannot create a temporary folder in '" + parent.string() +
                                "': " + std::strerror(error));
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    ::close(fd_);
}

int createLockedFile(const std::filesystem::path& folder, const std::string& prefix,
                     std::string& path) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string candidate = (folder / temporaryName(prefix)).string();
        // O_EXCL with mode 0600 makes a new private file or fails; EEXIST draws another name.
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        if (lockFresh(fd, candidate)) {
            path = std::move(candidate);
            return fd;
        }
        ::close(fd);
    }
    // Reached only when every attempt clashed or lost its file to a cleaner.
    errno = EAGAIN;
    return -1;
}

} // namespace tidemark
