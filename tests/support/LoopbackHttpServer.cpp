#include "tests/support/LoopbackHttpServer.h"

#include <cerrno>
#include <stdexcept>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tidemark::test {

LoopbackHttpServer::LoopbackHttpServer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listenFd_, 16) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe(wakeFds_) != 0)
        throw std::runtime_error("cannot start the loopback HTTP server");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // The byte is never read, so the wake pipe stays readable: serve returns at its next poll, and
    // any pause or sendAll in progress gives up, so join does not wait on an endless reply.
    const char stop = 's';
    (void)!::write(wakeFds_[1], &stop, 1);
    thread_.join();
    for (const Connection& connection : connections_)
        ::close(connection.fd);
    ::close(listenFd_);
    ::close(wakeFds_[0]);
    ::close(wakeFds_[1]);
}

std::string LoopbackHttpServer::url(const std::string& pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
}

void LoopbackHttpServer::reply(ScriptedReply reply) {
    std::lock_guard lock(mutex_);
    replies_.push_back(std::move(reply));
}

void LoopbackHttpServer::reply(std::string bytes, bool close) {
    ScriptedReply scripted;
    scripted.pieces.push_back(std::move(bytes));
    scripted.close = close;
    reply(std::move(scripted));
}

std::vector<std::string> LoopbackHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<int> LoopbackHttpServer::connectionOfRequests() const {
    std::lock_guard lock(mutex_);
    return requestConnections_;
}

int LoopbackHttpServer::connectionCount() const {
    std::lock_guard lock(mutex_);
    return connectionCount_;
}

void LoopbackHttpServer::serve() {
    for (;;) {
        // Rebuilt each round because connections come and go; index 0 is the wake pipe, 1 the
        // listener, and the entries from 2 on are the connections in order.
        std::vector<pollfd> watched{{wakeFds_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}};
        for (const Connection& connection : connections_)
            watched.push_back({connection.fd, POLLIN, 0});
        if (::poll(watched.data(), watched.size(), -1) < 0)
            continue;
        if (watched[0].revents != 0)
            return;
        if (watched[1].revents != 0)
            acceptConnection();
        // Walked from the end so that erasing a closed connection does not shift entries not yet
        // visited; a connection accepted this round lies past the end of watched and waits for the
        // next poll.
        for (std::size_t i = watched.size(); i-- > 2;) {
            if (watched[i].revents == 0)
                continue;
            Connection& connection = connections_[i - 2];
            if (!receive(connection)) {
                ::close(connection.fd);
                connections_.erase(connections_.begin() + static_cast<long>(i - 2));
            }
        }
    }
}

void LoopbackHttpServer::acceptConnection() {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    std::lock_guard lock(mutex_);
    // Numbers start at 1 and count every connection ever accepted, closed ones included.
    connections_.push_back({fd, ++connectionCount_, {}});
}

bool LoopbackHttpServer::receive(Connection& connection) {
    char buffer[4096];
    const ssize_t n = ::recv(connection.fd, buffer, sizeof buffer, 0);
    if (n <= 0)
        return false;
    connection.pending.append(buffer, static_cast<std::size_t>(n));
    // A request ends at its first blank line, and any bytes after it start the next request;
    // requests that arrive together are answered in order.
    for (std::size_t end; (end = connection.pending.find("\r\n\r\n")) != std::string::npos;) {
        const std::string request = connection.pending.substr(0, end + 4);
        connection.pending.erase(0, end + 4);
        if (!answer(connection, request))
            return false;
    }
    return true;
}

bool LoopbackHttpServer::sendAll(int fd, const std::string& bytes) const {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        pollfd watched[] = {{fd, POLLOUT, 0}, {wakeFds_[0], POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0)
            continue;
        if (watched[1].revents != 0)
            return false;
        const ssize_t n =
            ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool LoopbackHttpServer::pause(int ms) const {
    if (ms <= 0)
        return true;
    pollfd wake{wakeFds_[0], POLLIN, 0};
    // Returns true only when the whole pause passed with no wake byte; a byte on the pipe cuts the
    // pause short.
    return ::poll(&wake, 1, ms) == 0;
}

bool LoopbackHttpServer::answer(Connection& connection, const std::string& request) {
    ScriptedReply reply;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        requestConnections_.push_back(connection.number);
        // With no reply queued, the request is still recorded, but the connection is closed
        // unanswered.
        if (replies_.empty())
            return false;
        reply = std::move(replies_.front());
        replies_.pop_front();
    }
    // The pause comes before each piece, so three pieces with pauseMs 100 take at least 300 ms to
    // send.
    for (const std::string& piece : reply.pieces)
        if (!pause(reply.pauseMs) || !sendAll(connection.fd, piece))
            return false;
    if (!reply.endless.empty()) {
        while (pause(reply.pauseMs) && sendAll(connection.fd, reply.endless)) {
        }
        return false;
    }
    if (reply.reset) {
        // Linger on with a zero timeout makes the close that serve does next abort the connection,
        // so the client sees a reset instead of an orderly end.
        const linger abort{1, 0};
        ::setsockopt(connection.fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        return false;
    }
    return !reply.close;
}

} // namespace tidemark::test
