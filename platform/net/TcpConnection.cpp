/*
 * Implements TcpConnection on non-blocking POSIX sockets. open() tries each resolved address with
 * a fresh socket, all attempts sharing one deadline. read() and write() call networkCheckpoint(),
 * then loop on recv/send, retrying after EINTR and handing EAGAIN to waitForSocket. close() and
 * the destructor release the owned descriptor and set fd_ to -1, which each operation checks
 * first.
 */
#include "platform/net/TcpConnection.h"

#include "platform/net/HostLookup.h"
#include "platform/net/NetErrors.h"
#include "platform/net/SocketWait.h"
#include "platform/net/WaitDeadline.h"

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tidemark::net {

namespace {

using Clock = std::chrono::steady_clock;

// Truncates and clamps: 1.9 ms left gives 1, and a passed deadline gives 0.
int millisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

int newSocket(int family) {
    // Non-blocking from the start, so connect() returns EINPROGRESS and its wait can be bounded.
    const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0)
        throw socketErrorFromErrno(errno);
    const int on = 1;
    // Requests are written in one piece; Nagle's delay would only hold them back.
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// Connects `fd` to `target`; returns 0 or the errno of the failure (ETIMEDOUT when `timeoutMs`
// passed first).
int connectSocket(int fd, const ResolvedAddress& target, int timeoutMs, bool limited) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&target.address), target.length) == 0)
        return 0;
    if (errno != EINPROGRESS)
        return errno;
    // A limited attempt whose deadline has passed fails here, since passing 0 to waitForSocket
    // would mean no limit at all.
    if (limited && timeoutMs <= 0)
        return ETIMEDOUT;
    // Writability marks the end of the connection attempt, successful or not; SO_ERROR below then
    // holds 0 or the errno of the failure.
    if (waitForSocket(fd, POLLOUT, limited ? timeoutMs : 0) == 0)
        return ETIMEDOUT;
    int failure = 0;
    socklen_t length = sizeof failure;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length) != 0)
        return errno;
    return failure;
}

} // namespace

std::unique_ptr<TcpConnection> TcpConnection::open(const std::string& host, int port,
                                                   int connectTimeoutMs, AddressFamily family) {
    if (port < 0 || port > 65535)
        throw socketError(wsa::kAddressNotAvailable);
    const bool limited = connectTimeoutMs > 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limited ? connectTimeoutMs : 0);
    const std::vector<ResolvedAddress> addresses = lookUpHost(host, port, family);
    int lastFailure = ECONNREFUSED;
    for (const ResolvedAddress& target : addresses) {
        const int fd = newSocket(target.family);
        // Each address gets only what remains of the shared deadline, e.g. nothing once a first
        // address has used all 5000 ms.
        lastFailure = connectSocket(fd, target, millisecondsLeft(deadline), limited);
        if (lastFailure == 0)
            return std::make_unique<TcpConnection>(fd);
        ::close(fd);
        if (limited && millisecondsLeft(deadline) == 0)
            break;
    }
    throw socketErrorFromErrno(lastFailure);
}

TcpConnection::TcpConnection(int fd) : fd_(fd) {
    const int flags = ::fcntl(fd_, F_GETFL);
    // Switched to non-blocking because read and write rely on EAGAIN to enter their bounded waits.
    if (flags >= 0 && (flags & O_NONBLOCK) == 0)
        ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
}

TcpConnection::~TcpConnection() {
    close();
}

void TcpConnection::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

std::size_t TcpConnection::read(char* buffer, std::size_t size, int timeoutMs) {
    if (fd_ < 0)
        throw socketError(wsa::kNotConnected);
    // Called before the first recv, so a socket that is always ready still runs the idle hook and
    // honours the deadline.
    networkCheckpoint();
    for (;;) {
        const ssize_t received = ::recv(fd_, buffer, size, 0);
        if (received >= 0)
            return static_cast<std::size_t>(received);
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            throw socketErrorFromErrno(errno);
        if (waitForSocket(fd_, POLLIN, timeoutMs) == 0)
            throw EReadTimeout();
    }
}

void TcpConnection::write(std::string_view bytes, int timeoutMs) {
    if (fd_ < 0)
        throw socketError(wsa::kNotConnected);
    networkCheckpoint();
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a send on a connection the peer closed into an EPIPE error instead of
        // SIGPIPE.
        const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            throw socketErrorFromErrno(errno);
        // Each wait gets the whole timeoutMs afresh, so a peer taking a few bytes per wait can
        // stretch a write well past it.
        if (waitForSocket(fd_, POLLOUT, timeoutMs) == 0)
            throw socketError(wsa::kTimedOut);
    }
}

bool TcpConnection::peerClosed() {
    if (fd_ < 0)
        return true;
    char probe;
    // Peeks one byte without consuming it or waiting; 0 means an orderly shutdown with nothing
    // left to read.
    const ssize_t received = ::recv(fd_, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (received == 0)
        return true;
    if (received > 0)
        return false;
    return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
}

SocketAddress TcpConnection::localAddress() const {
    return localAddressOf(fd_);
}

SocketAddress TcpConnection::peerAddress() const {
    return peerAddressOf(fd_);
}

} // namespace tidemark::net
