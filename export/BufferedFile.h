#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace tidemark::exporting {

// A file on disk behind a few blocks held in memory, for libraries that seek back and forth over
// what they write (a header rewritten after every record, a field at a time): their small reads,
// writes and seeks stay in memory, and the disk sees whole blocks, so the memory a file takes is
// bounded whatever its size. The blocks last used stay; the one used longest ago is written out
// when another is needed.
//
// The first failed write of a block (a full disk, the file size limit) is kept: from then on
// writes move nothing, so the library notices, and error() tells why.
class BufferedFile final {
public:
    // Opens `path`, which exists, for reading and writing from its start. error() is set when it
    // cannot be opened.
    explicit BufferedFile(const std::filesystem::path& path);
    ~BufferedFile();
    BufferedFile(const BufferedFile&) = delete;
    BufferedFile& operator=(const BufferedFile&) = delete;

    // Like fread and fwrite: the bytes moved, fewer than asked at the end of the file or after a
    // failed write. A write past the end fills the gap with zeros.
    std::size_t read(void* buffer, std::size_t size);
    std::size_t write(const void* buffer, std::size_t size);
    // Like fseek: false, and no move, for a position before the start or an unknown whence.
    bool seek(long long offset, int whence);
    long long tell() const { return position_; }
    // Empties the file.
    void truncate();
    // Writes every block still held to disk; false when a write failed, now or before.
    bool flush();
    // Why the first failed write failed (an errno value), 0 when none has.
    int error() const { return error_; }
    // Raises the error a failed write gives, "Cannot write file '<shown>': <reason>", when a write
    // has failed.
    void checkWritten(const std::filesystem::path& shown) const;
    // The file's length with what is still held in memory.
    long long size() const { return length_; }

    // A stdio stream over this file for libraries that take a FILE*, readable and writable from
    // the start; closed by the caller with fclose. Null when the stream could not be made.
    std::FILE* openStream();

private:
    struct Block {
        long long index = -1; // the block's number in the file; -1 when it holds none
        bool dirty = false;
        std::uint64_t lastUse = 0;
        std::vector<char> bytes;
    };

    std::size_t writeToBlocks(const char* in, std::size_t size);
    void closeWindow();
    Block& blockAt(long long index);
    Block& freeBlock();
    bool load(Block& block, long long index);
    bool store(Block& block);
    void fail(int error);

    int fd_ = -1;
    int error_ = 0;
    long long position_ = 0;
    long long length_ = 0;     // the file's length with the blocks held
    long long diskLength_ = 0; // the file's length on disk
    std::uint64_t uses_ = 0;
    Block* last_ = nullptr; // the block used last, looked at first
    // The block written last, where the next writes most likely go: [windowStart_, windowEnd_)
    // of the file at window_, empty when no block is open for writing.
    char* window_ = nullptr;
    long long windowStart_ = 0;
    long long windowEnd_ = 0;
    std::vector<Block> blocks_;
};

} // namespace tidemark::exporting
