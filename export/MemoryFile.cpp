/*
 * Implements the in-memory file and a glibc fopencookie stream over it. bytes_ may be longer than
 * length_, and the bytes beyond length_ stay zero. write relies on that to fill gaps, and truncate
 * restores it.
 */
#include "export/MemoryFile.h"

#include <algorithm>
#include <cstring>

#include <stdio.h>
#include <sys/types.h>

namespace tidemark::exporting {

std::size_t MemoryFile::read(void* buffer, std::size_t size) {
    // A position that seek left past the end reads nothing rather than underflowing.
    const std::size_t available = position_ < length_ ? length_ - position_ : 0;
    const std::size_t count = std::min(size, available);
    std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    return count;
}

std::size_t MemoryFile::write(const void* buffer, std::size_t size) {
    const std::size_t position = position_;
    const std::size_t end = position + size;
    if (end > bytes_.size())
        bytes_.resize(std::max(end, 2 * bytes_.size()), '\0');
    // The members are done with before the bytes are stored, which could alias them; some
    // libraries write a byte at a time, where a reload or a call to memcpy costs more than the
    // byte.
    position_ = end;
    length_ = std::max(length_, end);
    char* data = bytes_.data() + position;
    if (size == 1)
        *data = *static_cast<const char*>(buffer);
    else
        std::memcpy(data, buffer, size);
    return size;
}

bool MemoryFile::seek(long long offset, int whence) {
    long long base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<long long>(position_);
    else if (whence == SEEK_END)
        base = static_cast<long long>(length_);
    else if (whence != SEEK_SET)
        return false;
    if (base + offset < 0)
        return false;
    // Positions past the end are allowed, and a later write fills the gap with the zeros already
    // there. SEEK_END with -4 on a 10-byte file gives 6.
    position_ = static_cast<std::size_t>(base + offset);
    return true;
}

void MemoryFile::truncate() {
    // Zeroes only the used bytes and keeps the capacity.
    std::fill_n(bytes_.begin(), length_, '\0');
    length_ = 0;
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
    // fopencookie's seek hook must store the resulting position back through offset.
    if (!file->seek(*offset, whence))
        return -1;
    *offset = file->tell();
    return 0;
}

// Closing the stream leaves the MemoryFile and its bytes to their owner.
int closeCookie(void*) {
    return 0;
}

} // namespace

std::FILE* MemoryFile::openStream() {
    position_ = 0;
    return ::fopencookie(this, "w+", {readCookie, writeCookie, seekCookie, closeCookie});
}

} // namespace tidemark::exporting
