/*
 * Serves the demo site over plain TCP: the constructor binds and listens, then starts one accept
 * thread that gives each accepted connection its own worker thread. A worker reads request heads,
 * asks the shared DemoSite for each answer and writes it back, looping while keep-alive holds.
 * Every blocking wait is cut into 50 ms polls or sleeps that recheck stopping_, so stop() can set
 * the flag, join the accept thread, close the listener and then join the workers. Finished workers
 * are joined and dropped whenever a new connection is accepted.
 */
#include "tools/demoengine/DemoServer.h"

#include <chrono>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tidemark::demo {

namespace {

constexpr int sliceMillis = 50;
// A head still lacking its blank line once more than this many bytes are buffered ends the
// connection.
constexpr std::size_t maxHeadBytes = 64 * 1024;

} // namespace

DemoServer::DemoServer(DemoSite& site, const std::string& address, int port)
    : site_(site), address_(address) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0)
        throw std::runtime_error("cannot create a socket");
    // SO_REUSEADDR lets a new server bind the same port while connections from an earlier one
    // linger in TIME_WAIT.
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1 ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        ::listen(listener_, 64) != 0) {
        ::close(listener_);
        throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port));
    }
    // With port 0 the system picked the port during bind, and getsockname reads it back.
    socklen_t length = sizeof where;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&where), &length);
    port_ = ntohs(where.sin_port);
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

DemoServer::~DemoServer() {
    stop();
}

std::string DemoServer::baseUrl() const {
    return "http://" + address_ + ":" + std::to_string(port_);
}

// The exchange makes every call after the first, including the destructor's, return at once. The
// accept thread is joined before the listener is closed and before the workers are joined, so no
// worker can be added while the list below is being joined.
void DemoServer::stop() {
    if (stopping_.exchange(true))
        return;
    if (acceptThread_.joinable())
        acceptThread_.join();
    ::close(listener_);
    std::lock_guard lock(workersMutex_);
    for (auto& worker : workers_)
        worker->thread.join();
    workers_.clear();
}

void DemoServer::acceptLoop() {
    while (!stopping_) {
        if (!waitReadable(listener_))
            continue;
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        const int on = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::lock_guard lock(workersMutex_);
        // Joining finished workers on each accept keeps the list from growing with every
        // connection over a long run.
        reapFinishedWorkers();
        auto worker = std::make_unique<Worker>();
        Worker* raw = worker.get();
        // The worker closes its own socket and sets done only afterwards, so the reaper joins only
        // threads that have finished serving.
        worker->thread = std::thread([this, socket, raw] {
            serve(socket);
            ::shutdown(socket, SHUT_WR);
            ::close(socket);
            raw->done = true;
        });
        workers_.push_back(std::move(worker));
    }
}

void DemoServer::reapFinishedWorkers() {
    for (auto it = workers_.begin(); it != workers_.end();) {
        if ((*it)->done) {
            (*it)->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

// Waits one slice for data; false when none came (the caller looks at stopping_ and waits again).
bool DemoServer::waitReadable(int socket) {
    pollfd entry{socket, POLLIN, 0};
    return ::poll(&entry, 1, sliceMillis) > 0;
}

// MSG_NOSIGNAL keeps a peer that has gone away from raising SIGPIPE; an error or a zero return
// reports false.
bool DemoServer::sendAll(int socket, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Sleeps in slices of at most 50 ms until the deadline or stop: for 120 ms it sleeps 50, 50, then
// another 50 because 100 ms is still short of the end, about 150 ms in all. Zero or less never
// sleeps.
void DemoServer::pause(int millis) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
    while (!stopping_ && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(millis, sliceMillis)));
}

void DemoServer::serve(int socket) {
    std::string buffer;
    char chunk[16384];
    while (!stopping_) {
        const auto headEnd = buffer.find("\r\n\r\n");
        if (headEnd == std::string::npos) {
            if (buffer.size() > maxHeadBytes)
                return;
            if (!waitReadable(socket))
                continue;
            const ssize_t n = ::recv(socket, chunk, sizeof chunk, 0);
            if (n <= 0)
                return;
            buffer.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        DemoRequest request;
        const bool readable = parseRequestHead(buffer.substr(0, headEnd), request);
        // Drops the head and its blank line; no body is read, so whatever follows is taken as the
        // next pipelined request, which the next pass finds before reading more.
        buffer.erase(0, headEnd + 4);
        if (!readable)
            return;
        const DemoAnswer answer = site_.answer(request);
        if (answer.hangUp)
            return;
        pause(answer.delayMillis);
        // A close-delimited body ends only when the connection closes, so such an answer never
        // keeps the connection open.
        const bool keepAlive =
            request.wantsKeepAlive() && answer.framing != BodyFraming::CloseDelimited;
        if (stopping_ || !sendAll(socket, serializeAnswer(answer, keepAlive)) || !keepAlive)
            return;
    }
}

} // namespace tidemark::demo
