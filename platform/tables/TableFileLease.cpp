/*
 * Keeps a table's three files open on behalf of one component and counts a flock on the .DAT file
 * across the whole process. A process-wide registry keyed by device and inode holds one descriptor
 * per file together with a count of its users. Leases of the same files therefore share that
 * descriptor, and it is closed only when the last lease lets go. The constructor first completes
 * any interrupted install. Then, under the registry mutex, it stats and opens each file and takes
 * the exclusive or shared lock on the .DAT entry. On any failure it undoes what it counted and
 * rethrows.
 */
#include "platform/tables/TableFileLease.h"

#include "platform/Exceptions.h"
#include "platform/files/FileSetInstall.h"

#include <cerrno>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tidemark::db {

namespace {

// One registry entry per file identity: the shared descriptor, the number of leases holding it
// and, on the .DAT entry, the in-process lock state.
struct OpenFile {
    int fd = -1;
    int users = 0;
    int shared = 0; // components holding the table shared (only counted on .DAT)
    bool exclusive = false;
};

std::mutex registryMutex;

// The map is touched only while registryMutex is held: the constructor and destructor lock it, and
// release relies on its caller having done so.
std::map<std::pair<unsigned long long, unsigned long long>, OpenFile>& registry() {
    static std::map<std::pair<unsigned long long, unsigned long long>, OpenFile> files;
    return files;
}

constexpr const char* extensions[3] = {".DAT", ".IDX", ".BLB"};

std::string cannotOpen(const std::string& table) {
    return "Table '" + table + "' cannot be opened: ";
}

// Reads up to `size` bytes from `offset` on into `buffer`; the count read, or -1 on an error.
ssize_t readAt(int fd, std::uint64_t offset, char* buffer, std::size_t size) {
    // pread leaves the descriptor's offset alone, which matters because the descriptor is shared
    // between leases; EINTR is retried, and a zero read ends the loop, so a short count means the
    // file ended.
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n =
            ::pread(fd, buffer + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

} // namespace

TableFileLease::TableFileLease(const std::filesystem::path& folder, const std::string& table,
                               TableAccess access)
    : table_(table), access_(access) {
    // This runs before the files are stat'ed, so the identities taken below are those of the
    // completed set.
    completeInterruptedInstall(folder);
    const std::lock_guard guard(registryMutex);
    auto& files = registry();
    try {
        for (std::size_t i = 0; i < 3; ++i) {
            paths_[i] = folder / (table + extensions[i]);
            struct stat info {};
            // The key comes from the path's current inode; a missing path or a directory fails
            // before anything is opened.
            if (::stat(paths_[i].c_str(), &info) != 0 || !S_ISREG(info.st_mode))
                throw EDatabaseError(cannotOpen(table) + "the file '" + paths_[i].string() +
                                     "' is missing");
            keys_[i] = {static_cast<unsigned long long>(info.st_dev),
                        static_cast<unsigned long long>(info.st_ino)};
            OpenFile& file = files[keys_[i]];
            // Only the first user opens the file; on failure the entry that files[] just
            // default-inserted is erased so no entry is left with zero users.
            if (file.users == 0) {
                file.fd = ::open(paths_[i].c_str(), O_RDONLY | O_CLOEXEC);
                if (file.fd < 0) {
                    files.erase(keys_[i]);
                    throw EDatabaseError(cannotOpen(table) + "the file '" + paths_[i].string() +
                                         "' cannot be read");
                }
            }
            ++file.users;
            fds_[i] = file.fd;
            // held_ counts the files whose users count was raised, so release undoes exactly those
            // and no others.
            held_ = i + 1;
        }
        OpenFile& dat = files[keys_[0]];
        const auto inUse = [&] { return EDatabaseError(cannotOpen(table) + "it is in use"); };
        if (access_ == TableAccess::Exclusive) {
            // Another process holding the flock makes LOCK_NB fail at once instead of waiting.
            if (dat.exclusive || dat.shared > 0 || ::flock(dat.fd, LOCK_EX | LOCK_NB) != 0)
                throw inUse();
            dat.exclusive = true;
        } else if (access_ == TableAccess::Shared) {
            // Only the first shared holder takes the flock; later shared holders in the process
            // just add to the count.
            if (dat.exclusive || (dat.shared == 0 && ::flock(dat.fd, LOCK_SH | LOCK_NB) != 0))
                throw inUse();
            ++dat.shared;
        }
    } catch (...) {
        // The lock step is the last that can throw, so on this path no lock count was changed.
        access_ = TableAccess::Inspect; // no lock was counted
        release();
        throw;
    }
}

TableFileLease::~TableFileLease() {
    const std::lock_guard guard(registryMutex);
    release();
}

// The flock is dropped only once neither an exclusive nor any shared holder remains, and before
// the descriptors are closed.
void TableFileLease::release() {
    auto& files = registry();
    if (held_ > 0 && access_ != TableAccess::Inspect) {
        OpenFile& dat = files[keys_[0]];
        if (access_ == TableAccess::Exclusive)
            dat.exclusive = false;
        else
            --dat.shared;
        if (!dat.exclusive && dat.shared == 0)
            ::flock(dat.fd, LOCK_UN);
    }
    // Example: two leases on one table leave users at 2 for each file; the first release brings it
    // to 1, the second closes the descriptor and erases the entry.
    for (std::size_t i = 0; i < held_; ++i) {
        auto it = files.find(keys_[i]);
        if (it != files.end() && --it->second.users == 0) {
            ::close(it->second.fd);
            files.erase(it);
        }
    }
    held_ = 0;
}

std::string TableFileLease::readPrefix(std::size_t which, std::size_t size) const {
    std::string bytes(size, '\0');
    // The string shrinks to what was read: asking 16 bytes of a 10-byte file gives 10.
    bytes.resize(read(which, 0, bytes.data(), size));
    return bytes;
}

std::size_t TableFileLease::read(std::size_t which, std::uint64_t offset, char* buffer,
                                 std::size_t size) const {
    const ssize_t done = readAt(fds_[which], offset, buffer, size);
    if (done < 0)
        throw EDatabaseError(cannotOpen(table_) + "the file '" + paths_[which].string() +
                             "' cannot be read");
    return static_cast<std::size_t>(done);
}

std::uint64_t TableFileLease::size(std::size_t which) const {
    struct stat info {};
    // fstat reports the opened inode's size, even if the path has since been replaced.
    if (::fstat(fds_[which], &info) != 0)
        throw EDatabaseError(cannotOpen(table_) + "the file '" + paths_[which].string() +
                             "' cannot be read");
    return static_cast<std::uint64_t>(info.st_size);
}

} // namespace tidemark::db
