/*
 * Puts an in-memory block cache in front of an existing file and exposes it as a stdio stream, so
 * code writing through a FILE* works in memory. openStream wraps the object with fopencookie. The
 * cookie callbacks forward to read, write and seek, which work on eight 64 KiB blocks reused
 * least-recently-used, and a window over the block last written lets small writes skip the block
 * lookup. Blocks reach the disk only when evicted or on flush, and the first error is kept for
 * checkWritten to raise. The object must outlive its stream, and its destructor closes the
 * descriptor without flushing.
 */
#include "export/BufferedFile.h"

#include "platform/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace tidemark::exporting {

namespace {

// Eight blocks of 64 KiB: the header and the records being written stay in memory together, and
// the disk sees writes large enough to cost little each.
constexpr long long kBlockSize = 64 * 1024;
constexpr std::size_t kBlocks = 8;

} // namespace

// No O_CREAT is passed, so the file must already exist. A failure to open it or stat it is
// recorded by fail instead of thrown, and later reads and writes then do nothing.
BufferedFile::BufferedFile(const std::filesystem::path& path) : blocks_(kBlocks) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    struct stat status {};
    if (fd_ < 0 || ::fstat(fd_, &status) != 0)
        fail(errno);
    else
        length_ = diskLength_ = static_cast<long long>(status.st_size);
}

BufferedFile::~BufferedFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

// Closing the window stops the fast path in write from taking bytes after a failure. Only the
// first error is kept, and an errno of 0 becomes EIO.
void BufferedFile::fail(int error) {
    closeWindow();
    if (error_ == 0)
        error_ = error != 0 ? error : EIO;
}

bool BufferedFile::store(Block& block) {
    if (!block.dirty)
        return true;
    const long long start = block.index * kBlockSize;
    // Only the part of the block below length_ is written: with length_ at 70000, block 1 starts
    // at 65536 and stores 4464 bytes.
    const std::size_t count = static_cast<std::size_t>(std::min(kBlockSize, length_ - start));
    for (std::size_t done = 0; done < count;) {
        const ssize_t written =
            ::pwrite(fd_, block.bytes.data() + done, count - done, start + done);
        // A write interrupted by a signal is retried, and one that writes nothing is treated as a
        // full disk.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            fail(written < 0 ? errno : ENOSPC);
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    block.dirty = false;
    diskLength_ = std::max(diskLength_, start + static_cast<long long>(count));
    return true;
}

bool BufferedFile::load(Block& block, long long index) {
    block.bytes.assign(static_cast<std::size_t>(kBlockSize), '\0');
    block.index = index;
    block.dirty = false;
    // What lies past the end on disk is either held in a block or a gap of zeros.
    const long long start = index * kBlockSize;
    // Bytes beyond diskLength_ keep the zeros assigned above, so a block never stored, or a gap
    // left by seeking past the end, reads as zeros.
    const std::size_t count =
        start < diskLength_ ? static_cast<std::size_t>(std::min(kBlockSize, diskLength_ - start))
                            : 0;
    for (std::size_t done = 0; done < count;) {
        const ssize_t got = ::pread(fd_, block.bytes.data() + done, count - done, start + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            fail(got < 0 ? errno : EIO);
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

BufferedFile::Block& BufferedFile::freeBlock() {
    Block* oldest = &blocks_.front();
    for (Block& block : blocks_) {
        // A slot with a negative index holds no block and is taken first. Otherwise the block with
        // the smallest lastUse is stored and then reused.
        if (block.index < 0)
            return block;
        if (block.lastUse < oldest->lastUse)
            oldest = &block;
    }
    store(*oldest);
    return *oldest;
}

void BufferedFile::closeWindow() {
    window_ = nullptr;
    windowStart_ = windowEnd_ = 0;
}

BufferedFile::Block& BufferedFile::blockAt(long long index) {
    // The window opens again on the block the next write goes to.
    closeWindow();
    // The block used last is checked before the scan, and the uses_ counter orders the blocks for
    // eviction.
    Block* found = last_ != nullptr && last_->index == index ? last_ : nullptr;
    for (std::size_t i = 0; found == nullptr && i < blocks_.size(); ++i)
        if (blocks_[i].index == index)
            found = &blocks_[i];
    if (found == nullptr) {
        found = &freeBlock();
        load(*found, index);
    }
    found->lastUse = ++uses_;
    last_ = found;
    return *found;
}

std::size_t BufferedFile::read(void* buffer, std::size_t size) {
    // Reads stop at length_, so reading from a position at or past the end returns 0 bytes.
    const long long available = std::max(0LL, length_ - position_);
    const std::size_t count = std::min(size, static_cast<std::size_t>(available));
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count && error_ == 0) {
        Block& block = blockAt(position_ / kBlockSize);
        if (error_ != 0)
            break;
        const auto offset = static_cast<std::size_t>(position_ % kBlockSize);
        const std::size_t part = std::min(count - done, block.bytes.size() - offset);
        std::memcpy(out + done, block.bytes.data() + offset, part);
        done += part;
        position_ += static_cast<long long>(part);
    }
    return done;
}

std::size_t BufferedFile::write(const void* buffer, std::size_t size) {
    const auto* in = static_cast<const char*>(buffer);
    // Most writes are a few bytes into the block written last: the libraries write their header
    // and new blocks a byte at a time, where any more work than storing the byte shows.
    const long long end = position_ + static_cast<long long>(size);
    // The window spans the whole block last written, for example 65536 to 131072 after a write at
    // 70000. blockAt, fail, flush and truncate close it before any block can be evicted or reset.
    if (position_ >= windowStart_ && end <= windowEnd_) {
        char* out = window_ + (position_ - windowStart_);
        if (size == 1)
            *out = *in;
        else
            std::memcpy(out, in, size);
        position_ = end;
        length_ = std::max(length_, end);
        return size;
    }
    return writeToBlocks(in, size);
}

std::size_t BufferedFile::writeToBlocks(const char* in, std::size_t size) {
    std::size_t done = 0;
    while (done < size && error_ == 0) {
        Block& block = blockAt(position_ / kBlockSize);
        if (error_ != 0)
            break;
        const auto offset = static_cast<std::size_t>(position_ % kBlockSize);
        // A write that crosses a block boundary is split: each pass fills up to the block's end,
        // marks the block dirty and moves the window onto it.
        const std::size_t part = std::min(size - done, block.bytes.size() - offset);
        std::memcpy(block.bytes.data() + offset, in + done, part);
        block.dirty = true;
        window_ = block.bytes.data();
        windowStart_ = block.index * kBlockSize;
        windowEnd_ = windowStart_ + kBlockSize;
        done += part;
        position_ += static_cast<long long>(part);
        length_ = std::max(length_, position_);
    }
    return done;
}

bool BufferedFile::seek(long long offset, int whence) {
    long long base = 0;
    if (whence == SEEK_CUR)
        base = position_;
    else if (whence == SEEK_END)
        base = length_;
    else if (whence != SEEK_SET)
        return false;
    // Targets past length_ are allowed, and a later write there leaves a gap that reads back as
    // zeros. Negative targets and unknown whence values return false.
    if (base + offset < 0)
        return false;
    position_ = base + offset;
    return true;
}

void BufferedFile::truncate() {
    // Every buffered block is dropped without being stored, dirty ones included, since the file is
    // emptied anyway.
    for (Block& block : blocks_)
        block = Block{};
    last_ = nullptr;
    closeWindow();
    if (fd_ >= 0 && ::ftruncate(fd_, 0) != 0)
        fail(errno);
    length_ = diskLength_ = position_ = 0;
}

bool BufferedFile::flush() {
    // The blocks written become clean: the next write into one marks it again.
    closeWindow();
    // In the file's order, so the disk sees one pass.
    std::vector<Block*> held;
    for (Block& block : blocks_)
        if (block.dirty)
            held.push_back(&block);
    std::sort(held.begin(), held.end(),
              [](const Block* a, const Block* b) { return a->index < b->index; });
    // After the first failed store the remaining blocks are skipped and keep their dirty flags.
    for (Block* block : held)
        if (error_ == 0)
            store(*block);
    return error_ == 0;
}

void BufferedFile::checkWritten(const std::filesystem::path& shown) const {
    // The exception carries the first recorded errno and its strerror text, together with the path
    // the caller passes for display.
    if (error_ != 0)
        throw EAtomicWriteError(EAtomicWriteError::Step::write, error_,
                                "Cannot write file '" + shown.string() +
                                    "': " + std::strerror(error_));
}

namespace {

ssize_t readCookie(void* cookie, char* buffer, std::size_t size) {
    return static_cast<ssize_t>(static_cast<BufferedFile*>(cookie)->read(buffer, size));
}

ssize_t writeCookie(void* cookie, const char* buffer, std::size_t size) {
    return static_cast<ssize_t>(static_cast<BufferedFile*>(cookie)->write(buffer, size));
}

int seekCookie(void* cookie, off64_t* offset, int whence) {
    auto* file = static_cast<BufferedFile*>(cookie);
    if (!file->seek(*offset, whence))
        return -1;
    *offset = file->tell();
    return 0;
}

// Closing the stream leaves the descriptor open, and the destructor closes it.
int closeCookie(void*) {
    return 0;
}

} // namespace

std::FILE* BufferedFile::openStream() {
    // The position is reset so each new stream starts at the beginning of the file, while the
    // length and the cached blocks are kept.
    position_ = 0;
    return ::fopencookie(this, "w+", {readCookie, writeCookie, seekCookie, closeCookie});
}

} // namespace tidemark::exporting
