#include "platform/files/FileSetInstall.h"

#include "platform/Exceptions.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/ReadableFile.h"

#include <cerrno>
#include <cstring>
#include <sstream>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace tidemark {

namespace {

namespace fs = std::filesystem;

// Inside the journal: the names of the files it moves, one a line. It is written before the
// journal exists and removed only after the last file has moved, so a journal without it holds
// nothing left to move.
constexpr const char* manifestName = ".members";

// Far above the three names of a table; anything longer is not a manifest of ours.
constexpr std::size_t manifestLimit = 4096;

bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name != manifestName &&
           name.find('/') == std::string::npos;
}

[[noreturn]] void fail(const fs::path& folder, const std::string& what) {
    throw EFileError("Cannot install new files in '" + folder.string() + "': " + what + ": " +
                     std::strerror(errno));
}

void writeManifest(const fs::path& staged, const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += name + "\n";
    const fs::path path = staged / manifestName;
    try {
        writeFileAtomically(path, text);
    } catch (const EAtomicWriteError& error) {
        errno = error.error();
        fail(staged.parent_path(), "cannot write " + path.string());
    }
}

// False when the journal holds no manifest (every file has moved) or one that is not ours.
bool readManifest(const fs::path& journal, std::vector<std::string>& names) {
    std::string text;
    try {
        text = readWholeFile(journal / manifestName, manifestLimit);
    } catch (const EFileError&) {
        return false;
    }
    std::istringstream lines(text);
    for (std::string name; std::getline(lines, name);) {
        if (!isPlainName(name))
            return false;
        names.push_back(name);
    }
    return true;
}

// A file already moved (by us before a crash, or by another opener just now) is not there any
// more; that is no failure.
bool moveOut(const fs::path& journal, const fs::path& folder, const std::string& name) {
    return ::rename((journal / name).c_str(), (folder / name).c_str()) == 0 || errno == ENOENT;
}

// The manifest goes last, so a journal without one is never more than an empty folder.
void removeJournal(const fs::path& journal, const fs::path& folder) {
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(journal, ignored))
        if (entry.path().filename() != manifestName)
            fs::remove_all(entry.path(), ignored);
    ::unlink((journal / manifestName).c_str());
    ::rmdir(journal.c_str());
    syncFolder(folder);
}

// Other users of the installation must be able to finish an install that ours left, so the journal
// gets the access of the folder it lives in (mkdtemp made it private).
void shareLikeFolder(const fs::path& staged, const fs::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0)
        ::chmod(staged.c_str(), info.st_mode & 0777);
}

} // namespace

void installFileSet(const fs::path& staged, const fs::path& folder,
                    const std::vector<std::string>& names) {
    for (const std::string& name : names)
        if (!isPlainName(name)) {
            errno = EINVAL;
            fail(folder, "'" + name + "' is no file name");
        }
    writeManifest(staged, names); // flushes the staged folder too
    shareLikeFolder(staged, folder);
    const fs::path journal = folder / installJournalName;
    if (::rename(staged.c_str(), journal.c_str()) != 0)
        fail(folder, "cannot start the install");
    syncFolder(folder);
    for (const std::string& name : names)
        if (!moveOut(journal, folder, name))
            fail(folder, "cannot replace " + (folder / name).string());
    removeJournal(journal, folder);
}

void completeInterruptedInstall(const fs::path& folder) {
    const fs::path journal = folder / installJournalName;
    struct stat info {};
    if (::lstat(journal.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    std::vector<std::string> names;
    if (!readManifest(journal, names)) {
        ::rmdir(journal.c_str()); // an install that had finished all but this; else not ours
        return;
    }
    for (const std::string& name : names)
        if (!moveOut(journal, folder, name))
            return;
    removeJournal(journal, folder);
}

} // namespace tidemark
