/*
 * Serves lines and counted blocks from a stream through one growable buffer, where begin_ and end_
 * mark the bytes received but not yet handed out. fill() appends at most chunkSize_ bytes per
 * read, after rewinding or compacting that window. transfer() either copies out of the window or,
 * for large blocks once the buffer is empty, reads straight into the caller's string. Each read
 * waits at most nextWaitMs(). The first zero-byte read sets closed_, and after that no read
 * touches the stream again.
 */
#include "platform/net/BufferedReader.h"

#include "platform/net/NetErrors.h"
#include "platform/net/SpareCapacity.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace tidemark::net {

void BufferedReader::setChunkSize(int bytes) {
    if (bytes < 1)
        chunkSize_ = kDefaultChunkSize;
    else
        chunkSize_ = std::min(static_cast<std::size_t>(bytes), kLargestChunkSize);
}

// The deadline cuts the timeout short: with a 5000 ms timeout and 1200 ms left the wait is 1200,
// and with no timeout it is the time left, capped at INT_MAX. Rounding up gives a deadline less
// than a millisecond away a 1 ms wait rather than a timeout.
int BufferedReader::nextWaitMs() const {
    if (!deadline_)
        return timeoutMs_;
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - std::chrono::steady_clock::now())
            .count();
    if (left <= 0)
        throw EReadTimeout();
    // The timeout is used only when it is positive and shorter than the time left.
    if (timeoutMs_ > 0 && timeoutMs_ < left)
        return timeoutMs_;
    return static_cast<int>(std::min<long long>(left, INT_MAX));
}

namespace {

// Runs over every received byte, so it works on 32-byte blocks, which compilers turn into vector
// instructions on any target.
void clearHighBits(char* data, std::size_t size) {
    using Block = std::uint8_t __attribute__((vector_size(32)));
    std::size_t i = 0;
    for (; i + sizeof(Block) <= size; i += sizeof(Block)) {
        Block block;
        std::memcpy(&block, data + i, sizeof block);
        block &= 0x7F;
        std::memcpy(data + i, &block, sizeof block);
    }
    for (; i < size; ++i)
        data[i] = static_cast<char>(data[i] & 0x7F);
}

} // namespace

bool BufferedReader::fill() {
    if (closed_)
        return false;
    // An emptied window is rewound for free. A non-empty one is moved down only when the room
    // after end_ is less than one chunk, so unread bytes are not copied on every fill.
    if (begin_ == end_) {
        begin_ = 0;
        end_ = 0;
    } else if (begin_ > 0 && buffer_.size() - end_ < chunkSize_) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, buffered());
        end_ -= begin_;
        begin_ = 0;
    }
    // The buffer only grows, so that one whole chunk fits after end_.
    if (buffer_.size() < end_ + chunkSize_)
        buffer_.resize(end_ + chunkSize_);
    const std::size_t received = stream_.read(buffer_.data() + end_, chunkSize_, nextWaitMs());
    // A zero-byte read counts as the peer's close and latches closed_.
    if (received == 0) {
        closed_ = true;
        return false;
    }
    // Only the bytes just received are filtered; bytes already buffered were filtered when they
    // arrived.
    if (asciiFilter_)
        clearHighBits(buffer_.data() + end_, received);
    end_ += received;
    receivedTotal_ += received;
    return true;
}

std::string BufferedReader::readLine(std::size_t maxLength) {
    // scanned counts the bytes of the window already searched, so after each fill only the new
    // bytes are searched for the LF. A fill that compacts moves begin_, but start is recomputed
    // and scanned stays relative to it.
    std::size_t scanned = 0;
    for (;;) {
        const char* start = buffer_.data() + begin_;
        const void* lf = std::memchr(start + scanned, '\n', buffered() - scanned);
        if (lf != nullptr) {
            std::size_t length = static_cast<const char*>(lf) - start;
            std::string line(start, length);
            // begin_ moves past the LF before the length check, so an over-long line is consumed
            // even though it raises.
            begin_ += length + 1;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.size() > maxLength)
                throw EMaxLineLengthExceeded();
            return line;
        }
        scanned = buffered();
        // A CR may still precede the LF that ends the line, so one more character is allowed.
        if (scanned > maxLength + 1)
            throw EMaxLineLengthExceeded();
        if (!fill())
            throw EConnClosedGracefully();
    }
}

std::size_t BufferedReader::receiveInPlace(std::string& out, std::size_t size) {
    if (closed_)
        return 0;
    // The wait is computed once, before anything is appended, so a passed deadline raises before
    // `out` changes.
    const int waitMs = nextWaitMs();
    const std::size_t received = appendInPlace(out, size, [&](char* where, std::size_t count) {
        const std::size_t got = stream_.read(where, count, waitMs);
        if (asciiFilter_)
            clearHighBits(where, got);
        return got;
    });
    if (received == 0)
        closed_ = true;
    receivedTotal_ += received;
    return received;
}

// Buffered bytes always go out first. With a 32768 chunk, 40000 wanted and an empty buffer, one
// direct read of up to 32768 goes into `out`, and if it is full the other 7232 come through
// fill().
std::size_t BufferedReader::transfer(std::string* out, std::size_t count) {
    std::size_t taken = 0;
    while (taken < count) {
        // Skips (null `out`) always pass through the buffer.
        if (out != nullptr && bufferEmpty() && count - taken >= chunkSize_) {
            // Large blocks go straight into `out`, sparing a copy through the buffer.
            const std::size_t received = receiveInPlace(*out, chunkSize_);
            if (received == 0)
                break;
            taken += received;
            continue;
        }
        // A close found here ends the loop early, so the caller gets fewer than `count`.
        if (bufferEmpty() && !fill())
            break;
        const std::size_t piece = std::min(buffered(), count - taken);
        if (out != nullptr)
            out->append(buffer_.data() + begin_, piece);
        begin_ += piece;
        taken += piece;
    }
    return taken;
}

std::size_t BufferedReader::readUpTo(std::string& out, std::size_t count) {
    return transfer(&out, count);
}

std::size_t BufferedReader::skipUpTo(std::size_t count) {
    return transfer(nullptr, count);
}

void BufferedReader::readExactly(std::string& out, std::size_t count) {
    if (readUpTo(out, count) < count)
        throw EConnClosedGracefully();
}

void BufferedReader::skipExactly(std::size_t count) {
    if (skipUpTo(count) < count)
        throw EConnClosedGracefully();
}

void BufferedReader::readToClose(std::string& out) {
    // The largest size_t is a count no stream reaches, so the loop ends only at the close.
    transfer(&out, static_cast<std::size_t>(-1));
}

bool BufferedReader::drainedAndClosed() {
    // closed_ covers a close already seen by a read; otherwise the stream itself is asked.
    return bufferEmpty() && (closed_ || stream_.peerClosed());
}

} // namespace tidemark::net
