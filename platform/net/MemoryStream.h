#pragma once

#include "platform/net/Stream.h"

#include <cstddef>
#include <deque>
#include <string>

namespace tidemark::net {

// An in-memory stream: it hands out the bytes it was given, piece by piece as they were added,
// and records everything written to it. Once the input is used up it reports the peer's close, or,
// when told to stay open, a read timeout.
class MemoryStream final : public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::string input) { addInput(std::move(input)); }

    // Adds one piece of input; one read never returns bytes of two pieces.
    void addInput(std::string piece);
    // After the input: a read raises EReadTimeout instead of reporting the close.
    void setStaysOpen(bool staysOpen) { staysOpen_ = staysOpen; }

    std::size_t read(char* buffer, std::size_t size, int timeoutMs) override;
    void write(std::string_view bytes, int timeoutMs) override;
    bool peerClosed() override;

    const std::string& written() const { return written_; }

private:
    std::deque<std::string> pieces_;
    std::size_t offset_ = 0;
    std::string written_;
    bool staysOpen_ = false;
};

} // namespace tidemark::net
