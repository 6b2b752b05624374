/*
 * Listens on a numeric address and hands each accepted socket to a TcpConnection that owns it. The
 * constructor creates a non-blocking socket, binds and listens, closing the socket when either
 * step fails. accept() loops on accept4 and waits with waitForSocket while no connection is
 * pending.
 */
#include "platform/net/TcpListener.h"

#include "platform/net/HostLookup.h"
#include "platform/net/NetErrors.h"
#include "platform/net/SocketWait.h"

#include <cerrno>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tidemark::net {

TcpListener::TcpListener(const std::string& ip, int port) : fd_(-1) {
    if (port < 0 || port > 65535)
        throw socketError(wsa::kAddressNotAvailable);
    // Only the first resolved address is used.
    const ResolvedAddress local = lookUpHost(ip, port).front();
    fd_ = ::socket(local.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd_ < 0)
        throw socketErrorFromErrno(errno);
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&local.address), local.length) != 0 ||
        ::listen(fd_, SOMAXCONN) != 0) {
        // Saved first, since close() may overwrite errno.
        const int failure = errno;
        close();
        throw socketErrorFromErrno(failure);
    }
}

TcpListener::~TcpListener() {
    close();
}

void TcpListener::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

SocketAddress TcpListener::localAddress() const {
    return localAddressOf(fd_);
}

std::unique_ptr<TcpConnection> TcpListener::accept(int timeoutMs) {
    if (fd_ < 0)
        throw socketError(wsa::kNotConnected);
    for (;;) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0)
            return std::make_unique<TcpConnection>(fd);
        // ECONNABORTED means a pending connection was reset before it was taken; the loop goes on
        // to the next one.
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            throw socketErrorFromErrno(errno);
        // Each wait gets the full timeout; once the listener is ready the loop returns to accept4.
        if (waitForSocket(fd_, POLLIN, timeoutMs) == 0)
            throw socketError(wsa::kTimedOut);
    }
}

} // namespace tidemark::net
