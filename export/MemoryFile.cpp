#include "export/MemoryFile.h"

#include <algorithm>
#include <cstring>

#include <stdio.h>
#include <sys/types.h>

namespace tidemark::exporting {

std::size_t MemoryFile::read(void* buffer, std::size_t size) {
    const std::size_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    const std::size_t count = std::min(size, available);
    std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    return count;
}

std::size_t MemoryFile::write(const void* buffer, std::size_t size) {
    if (bytes_.size() < position_ + size)
        bytes_.resize(position_ + size, '\0');
    std::memcpy(bytes_.data() + position_, buffer, size);
    position_ += size;
    return size;
}

bool MemoryFile::seek(long long offset, int whence) {
    long long base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<long long>(position_);
    else if (whence == SEEK_END)
        base = static_cast<long long>(bytes_.size());
    else if (whence != SEEK_SET)
        return false;
    if (base + offset < 0)
        return false;
    position_ = static_cast<std::size_t>(base + offset);
    return true;
}

void MemoryFile::truncate() {
    bytes_.clear();
    position_ = 0;
}

namespace {

ssize_t readCookie(void* cookie, char* buffer, std::size_t size) {
    return static_cast<ssize_t>(static_cast<MemoryFile*>(cookie)->read(buffer, size));
}

ssize_t writeCookie(void* cookie, const char* buffer, std::size_t size) {
    return static_cast<ssize_t>(static_cast<MemoryFile*>(cookie)->write(buffer, size));
}

int seekCookie(void* cookie, off64_t* offset, int whence) {
    auto* file = static_cast<MemoryFile*>(cookie);
    if (!file->seek(*offset, whence))
        return -1;
    *offset = file->tell();
    return 0;
}

int closeCookie(void*) {
    return 0;
}

} // namespace

std::FILE* MemoryFile::openStream() {
    position_ = 0;
    return ::fopencookie(this, "w+", {readCookie, writeCookie, seekCookie, closeCookie});
}

} // namespace tidemark::exporting
