#pragma once

#include <string>

struct sockaddr;

namespace tidemark::net {

// One end of a TCP connection: the numeric address ("127.0.0.1", "::1") and the port.
struct SocketAddress {
    std::string ip;
    int port = 0;

    bool operator==(const SocketAddress&) const = default;
};

// The numeric form of a system socket address (IPv4 or IPv6).
SocketAddress toSocketAddress(const sockaddr* address);

// The local or the peer address of a socket; raises a socket error when the system has none.
SocketAddress localAddressOf(int fd);
SocketAddress peerAddressOf(int fd);

} // namespace tidemark::net
