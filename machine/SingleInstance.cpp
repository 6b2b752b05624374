#include "machine/SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tidemark {

namespace {

namespace fs = std::filesystem;

std::string fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

// A real folder (no link to one) of this user that nobody else may write into.
bool isPrivate(const struct stat& info) {
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 022) == 0;
}

std::string unsafeText(const fs::path& folder, const std::string& reason) {
    return "Tidemark cannot check that it runs only once: the folder '" + folder.string() +
           "' for its lock " + reason +
           ". Remove it or set XDG_RUNTIME_DIR to a folder only you can write.";
}

// Makes our folder with mode 0700, or mends the mode of one that is ours; false with the reason
// when the name is held by another user or is no folder.
bool makePrivate(const fs::path& folder, std::string& problem) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        problem = unsafeText(folder, std::string("cannot be made: ") + std::strerror(errno));
        return false;
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        problem = unsafeText(folder, "is no folder");
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        problem = unsafeText(folder, "belongs to another user");
        return false;
    }
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
        problem = unsafeText(folder, "can be changed by other users");
        return false;
    }
    return true;
}

// Our own folders, in the order they are tried: in the user's cache folder, which no other user
// can write into, else in the temp folder, named after the user.
std::vector<fs::path> ownFolders() {
    std::vector<fs::path> folders;
    std::string cache = fromEnvironment("XDG_CACHE_HOME");
    if (cache.empty() && !fromEnvironment("HOME").empty())
        cache = fromEnvironment("HOME") + "/.cache";
    if (!cache.empty())
        folders.push_back(fs::path(cache) / "tidemark");
    std::error_code error;
    const fs::path temp = fs::temp_directory_path(error);
    folders.push_back((error ? fs::path("/tmp") : temp) /
                      ("tidemark-" + std::to_string(::geteuid())));
    return folders;
}

} // namespace

SingleInstance::Place SingleInstance::lockPlace(const std::string& name) {
    const std::string runtime = fromEnvironment("XDG_RUNTIME_DIR");
    struct stat info {};
    if (!runtime.empty() && ::lstat(runtime.c_str(), &info) == 0 && isPrivate(info))
        return {(fs::path(runtime) / (name + ".lock")).string(), {}};
    Place place;
    for (const fs::path& folder : ownFolders()) {
        if (folder.parent_path().filename() == ".cache")
            ::mkdir(folder.parent_path().c_str(), 0700); // a new home has none yet
        if (makePrivate(folder, place.problem))
            return {(folder / (name + ".lock")).string(), {}};
    }
    return place;
}

SingleInstance::SingleInstance(const std::string& name) {
    const Place place = lockPlace(name);
    problem_ = place.problem;
    if (place.path.empty())
        return;
    fd_ = ::open(place.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0)
        return;
    int result;
    do {
        result = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        alreadyRunning_ = errno == EWOULDBLOCK;
        ::close(fd_);
        fd_ = -1;
    }
}

SingleInstance::~SingleInstance() {
    // The lock file stays: removing it could let a third start lock a new file while a second
    // one still holds the old.
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace tidemark
