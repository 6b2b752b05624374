#include "TableArchiveExtractor.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace tidemark::update {

namespace {

namespace fs = std::filesystem;

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipCloser>;

std::string failureText(const ArchiveMember& member, const std::string& reason) {
    return "Cannot extract " + member.memberName + " from " + member.archivePath + ": " + reason;
}

// A file beside its destination that is removed again unless it was moved into place.
class TemporaryFile final {
public:
    TemporaryFile(const fs::path& folder, const std::string& name) {
        std::string pattern = (folder / ("." + name + ".XXXXXX")).string();
        fd_ = ::mkstemp(pattern.data());
        if (fd_ < 0)
            throw EExtractError("Cannot create a file in " + folder.string() + ": " +
                                std::strerror(errno));
        path_ = pattern;
        destination_ = folder / name;
    }
    ~TemporaryFile() {
        if (fd_ >= 0)
            ::close(fd_);
        if (!moved_)
            ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void write(const char* bytes, std::size_t size) {
        while (size > 0) {
            const ssize_t written = ::write(fd_, bytes, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                throw EExtractError("Cannot write " + path_ + ": " + std::strerror(errno));
            bytes += written;
            size -= static_cast<std::size_t>(written);
        }
    }
    // Flushed to disk and closed, ready to be moved.
    void finish() {
        // mkstemp makes the file private; the table file keeps the permissions it had.
        struct stat old {};
        ::fchmod(fd_, ::stat(destination_.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
        if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
            fd_ = -1;
            throw EExtractError("Cannot write " + path_ + ": " + std::strerror(errno));
        }
        fd_ = -1;
    }
    void moveIntoPlace() {
        if (::rename(path_.c_str(), destination_.c_str()) != 0)
            throw EExtractError("Cannot replace " + destination_.string() + ": " +
                                std::strerror(errno));
        moved_ = true;
    }

private:
    int fd_ = -1;
    std::string path_;
    fs::path destination_;
    bool moved_ = false;
};

ZipArchive openArchive(const ArchiveMember& member) {
    int error = 0;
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

zip_stat_t memberStat(zip_t* archive, const ArchiveMember& member) {
    const zip_int64_t index = zip_name_locate(archive, member.memberName.c_str(), ZIP_FL_NOCASE);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (index < 0 || zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0)
        throw EExtractError(failureText(member, "the archive holds no such file"));
    if (!zip_compression_method_supported(stat.comp_method, 0))
        throw EExtractError(failureText(member, "its compression method is not supported"));
    return stat;
}

// Copies the member into `out`; libzip checks the checksum when the last byte has been read.
void copyMember(zip_t* archive, const zip_stat_t& stat, const ArchiveMember& member,
                TemporaryFile& out) {
    zip_file_t* file = zip_fopen_index(archive, stat.index, 0);
    if (file == nullptr)
        throw EExtractError(failureText(member, zip_strerror(archive)));
    std::vector<char> buffer(65536);
    zip_uint64_t total = 0;
    for (;;) {
        const zip_int64_t read = zip_fread(file, buffer.data(), buffer.size());
        if (read < 0) {
            const std::string reason = zip_file_strerror(file);
            zip_fclose(file);
            throw EExtractError(failureText(member, reason));
        }
        if (read == 0)
            break;
        out.write(buffer.data(), static_cast<std::size_t>(read));
        total += static_cast<zip_uint64_t>(read);
    }
    const int closed = zip_fclose(file);
    if (closed != 0 || total != stat.size)
        throw EExtractError(failureText(member, "the file in the archive is damaged"));
}

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void extractTogether(const std::vector<ArchiveMember>& members, const std::string& folder) {
    const fs::path destination = folder.empty() ? fs::path(".") : fs::path(folder);
    std::vector<std::unique_ptr<TemporaryFile>> extracted;
    for (const ArchiveMember& member : members) {
        const ZipArchive archive = openArchive(member);
        const zip_stat_t stat = memberStat(archive.get(), member);
        extracted.push_back(std::make_unique<TemporaryFile>(destination, member.memberName));
        copyMember(archive.get(), stat, member, *extracted.back());
        extracted.back()->finish();
    }
    for (const auto& file : extracted)
        file->moveIntoPlace();
    syncFolder(destination);
}

} // namespace tidemark::update
