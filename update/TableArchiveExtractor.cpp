/*
 * Extracts named members of ZIP archives into a staging folder inside the destination, then
 * installs them as one set. extractTogether first completes any interrupted install and removes
 * stale staging folders. For each member it opens that member's archive, checks the member's stat,
 * and streams its bytes through copyMember into an OutputFile, which is then synced. After the
 * optional caller check, installFileSet moves every file into place. libzip, write and file-set
 * errors all surface as EExtractError.
 */
#include "TableArchiveExtractor.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/FileSetInstall.h"
#include "platform/files/Temporaries.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace tidemark::update {

namespace {

namespace fs = std::filesystem;

// Where the members are extracted before they replace the table files.
constexpr const char* stagingPrefix = ".tidemark-extract-";

// Closes the archive without writing changes back, which suits an archive opened read-only.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

std::string failureText(const ArchiveMember& member, const std::string& reason) {
    return "Cannot extract " + member.memberName + " from " + member.archivePath + ": " + reason;
}

std::string tooLarge(const ArchiveMember& member, std::uint64_t limit) {
    return failureText(member, "the file is larger than " + std::to_string(limit) + " bytes");
}

class OutputFile final {
public:
    explicit OutputFile(const fs::path& path) : path_(path) {
        // O_EXCL makes the open fail if the staging file exists, so two members with the same name
        // fail rather than overwrite each other; 0600 holds until finish sets the final mode.
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ < 0)
            fail();
    }
    ~OutputFile() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const char* bytes, std::size_t size) {
        while (size > 0) {
            const ssize_t written = ::write(fd_, bytes, size);
            if (written < 0 && errno == EINTR)
                continue;
            // A write of zero bytes counts as a failure, so the loop cannot spin without progress.
            if (written <= 0)
                fail();
            bytes += written;
            size -= static_cast<std::size_t>(written);
        }
    }
    // Flushed to disk and closed, with the mode of the file it will replace.
    void finish(const fs::path& destination) {
        ::fchmod(fd_, writtenFileMode(destination));
        // Both fsync and close run before either result is checked, so the descriptor is closed
        // even when the sync failed.
        const bool synced = ::fsync(fd_) == 0;
        const bool closed = ::close(fd_) == 0;
        // Marks the descriptor closed so the destructor does not close it a second time.
        fd_ = -1;
        if (!synced || !closed)
            fail();
    }

private:
    [[noreturn]] void fail() const {
        throw EExtractError("Cannot write " + path_.string() + ": " + std::strerror(errno));
    }

    fs::path path_;
    int fd_ = -1;
};

ZipArchive openArchive(const ArchiveMember& member) {
    int error = 0;
    // ZIP_CHECKCONS asks libzip to run consistency checks on the archive as it opens.
    zip_t* archive = zip_open(member.archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive == nullptr) {
        zip_error_t details;
        zip_error_init_with_code(&details, error);
        const std::string reason = zip_error_strerror(&details);
        zip_error_fini(&details);
        throw EExtractError(failureText(member, reason));
    }
    return ZipArchive(archive);
}

zip_stat_t memberStat(zip_t* archive, const ArchiveMember& member, std::uint64_t limit) {
    // Matches the member name ignoring case, while the staged and destination files keep
    // memberName exactly as given.
    const zip_int64_t index = zip_name_locate(archive, member.memberName.c_str(), ZIP_FL_NOCASE);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (index < 0 || zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0)
        throw EExtractError(failureText(member, "the archive holds no such file"));
    if (!zip_compression_method_supported(stat.comp_method, 0))
        throw EExtractError(failureText(member, "its compression method is not supported"));
    // The declared size is needed both for the limit test and for the length comparison in
    // copyMember.
    if ((stat.valid & ZIP_STAT_SIZE) == 0)
        throw EExtractError(failureText(member, "the file in the archive is damaged"));
    if (stat.size > limit)
        throw EExtractError(tooLarge(member, limit));
    return stat;
}

// Copies the member into `out`; libzip checks the checksum when the last byte has been read. The
// bytes are counted as they come, so a member that unpacks to more than it declares stops at the
// limit all the same.
void copyMember(zip_t* archive, const zip_stat_t& stat, const ArchiveMember& member,
                std::uint64_t limit, OutputFile& out) {
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive, stat.index, 0));
    if (file == nullptr)
        throw EExtractError(failureText(member, zip_strerror(archive)));
    std::vector<char> buffer(65536);
    zip_uint64_t total = 0;
    for (;;) {
        const zip_int64_t read = zip_fread(file.get(), buffer.data(), buffer.size());
        if (read < 0)
            throw EExtractError(failureText(member, zip_file_strerror(file.get())));
        if (read == 0)
            break;
        total += static_cast<zip_uint64_t>(read);
        // The limit is tested before the chunk is written, so with a 1 GiB limit a member
        // declaring 10 bytes stops at the first read that passes 1 GiB, and nothing beyond the
        // limit reaches disk.
        if (total > limit)
            throw EExtractError(tooLarge(member, limit));
        out.write(buffer.data(), static_cast<std::size_t>(read));
    }
    // release hands the handle to zip_fclose, so the unique_ptr does not close it again; a
    // checksum mismatch makes zip_fclose fail, and a total unequal to the declared size catches
    // short data.
    if (zip_fclose(file.release()) != 0 || total != stat.size)
        throw EExtractError(failureText(member, "the file in the archive is damaged"));
}

} // namespace

void extractTogether(const std::vector<ArchiveMember>& members, const std::string& folder,
                     const ExtractOptions& options) {
    // An empty folder string means the current folder.
    const fs::path destination = folder.empty() ? fs::path(".") : fs::path(folder);
    // Finishes any install a crash left half done and clears leftover staging folders before a new
    // one is made.
    completeInterruptedInstall(destination);
    removeStaleTemporaries(destination, stagingPrefix);
    std::unique_ptr<TemporaryFolder> staging;
    try {
        staging = std::make_unique<TemporaryFolder>(destination, stagingPrefix);
    } catch (const EFileError& error) {
        // Rewraps the file error so callers see it as an EExtractError.
        throw EExtractError(error.message());
    }
    for (const ArchiveMember& member : members) {
        // Each member opens its own archive, so members may come from different archives.
        const ZipArchive archive = openArchive(member);
        const zip_stat_t stat = memberStat(archive.get(), member, options.memberSizeLimit);
        OutputFile out(staging->path() / member.memberName);
        copyMember(archive.get(), stat, member, options.memberSizeLimit, out);
        // The destination path lets the staged file take the mode of the file it will replace.
        out.finish(destination / member.memberName);
    }
    // The check is optional; an empty function is skipped.
    if (options.check)
        options.check(staging->path());
    std::vector<std::string> names;
    for (const ArchiveMember& member : members)
        names.push_back(member.memberName);
    try {
        // Installs the whole set only after every member has been extracted and checked.
        installFileSet(staging->path(), destination, names);
    } catch (const EFileError& error) {
        throw EExtractError(error.message());
    }
}

} // namespace tidemark::update
