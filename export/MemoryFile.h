#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace tidemark::exporting {

// A file held in memory, for libraries that seek back and forth over what they write (a header
// rewritten after every record, a field at a time): each of their small reads, writes and seeks
// would otherwise be a system call. The finished image goes to disk in one write.
class MemoryFile final {
public:
    // Like fread and fwrite: the bytes moved, fewer than asked at the end of the file. A write
    // past the end fills the gap with zeros.
    std::size_t read(void* buffer, std::size_t size);
    std::size_t write(const void* buffer, std::size_t size);
    // Like fseek: false, and no move, for a position before the start or an unknown whence.
    bool seek(long long offset, int whence);
    long long tell() const { return static_cast<long long>(position_); }
    void truncate();
    // Room for a file of `size` bytes, when the caller knows it, so it grows without copies.
    void reserve(std::size_t size) { bytes_.resize(std::max(size, bytes_.size()), '\0'); }

    std::string_view bytes() const { return {bytes_.data(), length_}; }

    // A stdio stream over this file for libraries that take a FILE*, readable and writable from
    // the start; closed by the caller with fclose. Null when the stream could not be made.
    std::FILE* openStream();

private:
    // Zeros beyond length_: room the file grows into a byte at a time without reallocating.
    std::string bytes_;
    std::size_t length_ = 0;
    std::size_t position_ = 0;
};

} // namespace tidemark::exporting
