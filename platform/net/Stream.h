#pragma once

#include <cstddef>
#include <string_view>

namespace tidemark::net {

// A byte connection that protocol code reads and writes through, so the same protocol code runs on
// a socket and on an in-memory stream.
class Stream {
public:
    virtual ~Stream() = default;

    // Reads at most `size` bytes, waiting at most `timeoutMs` for the first of them (0 or less: no
    // limit). Returns 0 once the peer has closed its side. Raises EReadTimeout when the time passes
    // and a socket error when the connection fails.
    virtual std::size_t read(char* buffer, std::size_t size, int timeoutMs) = 0;

    // Sends every byte, waiting at most `timeoutMs` whenever the connection cannot take more (0 or
    // less: no limit).
    virtual void write(std::string_view bytes, int timeoutMs) = 0;

    // True when the peer has closed its side and nothing more is waiting to be read; never waits.
    virtual bool peerClosed() = 0;
};

} // namespace tidemark::net
