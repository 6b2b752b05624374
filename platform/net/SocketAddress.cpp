/*
 * Renders system socket addresses as numeric text and a host-order port, either for a given
 * address or for either end of a socket descriptor.
 */
#include "platform/net/SocketAddress.h"

#include "platform/net/NetErrors.h"

#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace tidemark::net {

SocketAddress toSocketAddress(const sockaddr* address) {
    // Sized for the longest IPv6 text, which also fits any IPv4 text.
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        return {text, ntohs(v6->sin6_port)};
    }
    // Any family other than AF_INET6 is read as IPv4.
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
    inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    return {text, ntohs(v4->sin_port)};
}

SocketAddress localAddressOf(int fd) {
    sockaddr_storage address{};
    // In on input, out on return; sockaddr_storage holds an address of any family.
    socklen_t length = sizeof address;
    // A failing call raises the socket error for its errno.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw socketErrorFromErrno(errno);
    return toSocketAddress(reinterpret_cast<const sockaddr*>(&address));
}

SocketAddress peerAddressOf(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw socketErrorFromErrno(errno);
    return toSocketAddress(reinterpret_cast<const sockaddr*>(&address));
}

} // namespace tidemark::net
