#pragma once

#include "platform/net/SocketAddress.h"
#include "platform/net/TcpConnection.h"

#include <memory>
#include <string>

namespace tidemark::net {

// A listening TCP socket, for connections that the peer opens to us (active-mode FTP data).
class TcpListener final {
public:
    // Listens on the numeric address `ip` at `port` (0: a port the system chooses).
    TcpListener(const std::string& ip, int port = 0);
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // The address and the port actually listened on.
    SocketAddress localAddress() const;

    // Waits for one connection, at most `timeoutMs` (0 or less: no limit), in slices with the idle
    // hook. Raises "Connection timed out." (10060) when none came. The peer's address is the
    // connection's peerAddress().
    std::unique_ptr<TcpConnection> accept(int timeoutMs);

    void close();

private:
    int fd_;
};

} // namespace tidemark::net
