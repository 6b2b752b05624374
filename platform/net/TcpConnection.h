#pragma once

#include "platform/net/HostLookup.h"
#include "platform/net/SocketAddress.h"
#include "platform/net/Stream.h"

#include <memory>
#include <string>

namespace tidemark::net {

// A connected TCP socket. Every wait (connect, read, write) runs in slices with the idle hook.
class TcpConnection final : public Stream {
public:
    // Connects to `host` at `port`, trying each of the host's addresses in turn. `connectTimeoutMs`
    // bounds the whole attempt (0 or less: only the system's own limit). Raises socket errors such
    // as "Host not found." (11001), "Connection refused." (10061) or "Connection timed out."
    // (10060). `family` limits the addresses tried.
    static std::unique_ptr<TcpConnection> open(const std::string& host, int port,
                                               int connectTimeoutMs = 0,
                                               AddressFamily family = AddressFamily::Any);

    // Takes ownership of a connected socket.
    explicit TcpConnection(int fd);
    ~TcpConnection() override;
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    std::size_t read(char* buffer, std::size_t size, int timeoutMs) override;
    void write(std::string_view bytes, int timeoutMs) override;
    bool peerClosed() override;

    SocketAddress localAddress() const;
    SocketAddress peerAddress() const;

    // Closes the socket; reads and writes after it fail with "Socket is not connected.".
    void close();
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

private:
    int fd_;
};

} // namespace tidemark::net
