#pragma once

#include "platform/net/Stream.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace tidemark::net {

// Reads a stream through a buffer: lines, counted blocks and everything up to the peer's close.
// With the ASCII filter on, every received byte has its high bit cleared as it arrives, before any
// reader sees it.
class BufferedReader final {
public:
    static constexpr std::size_t kDefaultChunkSize = 32768;
    // A larger receive size would only reserve memory that one read never fills.
    static constexpr std::size_t kLargestChunkSize = 1 << 20;

    explicit BufferedReader(Stream& stream) : stream_(stream) {}

    // Milliseconds that any one wait for data may last (0 or less: no limit).
    void setTimeout(int milliseconds) { timeoutMs_ = milliseconds; }
    int timeout() const { return timeoutMs_; }
    // A bound on all the reads to come, however briskly data trickles in: past `deadline` every
    // read raises "Read Timeout", and no wait lasts beyond it. None: each wait lasts as the
    // timeout says.
    using Deadline = std::optional<std::chrono::steady_clock::time_point>;
    void setDeadline(Deadline deadline) { deadline_ = deadline; }
    void setAsciiFilter(bool on) { asciiFilter_ = on; }
    // The most bytes taken from the stream by one read; values below 1 take the default, values
    // above the largest size that size.
    void setChunkSize(int bytes);

    // The next line without its LF and a CR right before the LF. Raises "Connection Closed
    // Gracefully." when the peer closes before the LF and "Max line length exceeded." when the
    // line grows past `maxLength` characters.
    std::string readLine(std::size_t maxLength);

    // Appends up to `count` bytes to `out`; fewer only when the peer closed first. Returns the
    // number appended. Large blocks are received straight into the spare capacity of `out`, never
    // zero-filled first; reserve it for a known length, else it grows by doubling.
    std::size_t readUpTo(std::string& out, std::size_t count);
    // Takes up to `count` bytes without keeping them; fewer only when the peer closed first.
    // Returns the number taken.
    std::size_t skipUpTo(std::size_t count);
    // Appends exactly `count` bytes; raises "Connection Closed Gracefully." when the peer closes
    // first.
    void readExactly(std::string& out, std::size_t count);
    // Takes exactly `count` bytes without keeping them; raises as readExactly does.
    void skipExactly(std::size_t count);
    // Appends everything up to the peer's close.
    void readToClose(std::string& out);

    // Nothing is buffered and the peer has closed; never waits.
    bool drainedAndClosed();
    // Nothing received is waiting in the buffer.
    bool bufferEmpty() const { return begin_ == end_; }
    // Every byte taken from the stream so far.
    std::size_t receivedTotal() const { return receivedTotal_; }
    // Every byte handed out or skipped so far: the position in the stream.
    std::size_t consumedTotal() const { return receivedTotal_ - buffered(); }

private:
    // Reads more into the buffer; false when the peer has closed.
    bool fill();
    std::size_t buffered() const { return end_ - begin_; }
    // How long the next read may wait: the timeout, cut short by the deadline.
    int nextWaitMs() const;
    // Reads at most `size` bytes from the stream straight onto the end of `out`; 0 at the close.
    std::size_t receiveInPlace(std::string& out, std::size_t size);
    // Up to `count` bytes appended to `out`, or dropped when `out` is null.
    std::size_t transfer(std::string* out, std::size_t count);

    Stream& stream_;
    std::string buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::size_t chunkSize_ = kDefaultChunkSize;
    int timeoutMs_ = 0;
    Deadline deadline_;
    bool asciiFilter_ = false;
    bool closed_ = false;
    std::size_t receivedTotal_ = 0;
};

} // namespace tidemark::net
