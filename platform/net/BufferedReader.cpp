#include "platform/net/BufferedReader.h"

#include "platform/net/NetErrors.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tidemark::net {

void BufferedReader::setChunkSize(int bytes) {
    if (bytes < 1)
        chunkSize_ = kDefaultChunkSize;
    else
        chunkSize_ = std::min(static_cast<std::size_t>(bytes), kLargestChunkSize);
}

namespace {

void clearHighBits(char* data, std::size_t size) {
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        word &= 0x7F7F7F7F7F7F7F7FULL;
        std::memcpy(data + i, &word, 8);
    }
    for (; i < size; ++i)
        data[i] = static_cast<char>(data[i] & 0x7F);
}

} // namespace

bool BufferedReader::fill() {
    if (closed_)
        return false;
    if (begin_ == end_) {
        begin_ = 0;
        end_ = 0;
    } else if (begin_ > 0 && buffer_.size() - end_ < chunkSize_) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, buffered());
        end_ -= begin_;
        begin_ = 0;
    }
    if (buffer_.size() < end_ + chunkSize_)
        buffer_.resize(end_ + chunkSize_);
    const std::size_t received = stream_.read(buffer_.data() + end_, chunkSize_, timeoutMs_);
    if (received == 0) {
        closed_ = true;
        return false;
    }
    if (asciiFilter_)
        clearHighBits(buffer_.data() + end_, received);
    end_ += received;
    receivedTotal_ += received;
    return true;
}

std::string BufferedReader::readLine(std::size_t maxLength) {
    std::size_t scanned = 0;
    for (;;) {
        const char* start = buffer_.data() + begin_;
        const void* lf = std::memchr(start + scanned, '\n', buffered() - scanned);
        if (lf != nullptr) {
            std::size_t length = static_cast<const char*>(lf) - start;
            std::string line(start, length);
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

std::size_t BufferedReader::transfer(std::string* out, std::size_t count) {
    std::size_t taken = 0;
    while (taken < count) {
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
    transfer(&out, static_cast<std::size_t>(-1));
}

bool BufferedReader::drainedAndClosed() {
    return bufferEmpty() && (closed_ || stream_.peerClosed());
}

} // namespace tidemark::net
