#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tidemark::test {

// One scripted answer: the bytes sent back for one request, how, and what happens afterwards.
struct ScriptedReply {
    // Sent one after the other with `pauseMs` before each piece.
    std::vector<std::string> pieces;
    int pauseMs = 0;
    // After the last piece: close the connection, or abort it (the peer sees a reset).
    bool close = false;
    bool reset = false;
    // When not empty, sent again and again after the pieces (with `pauseMs` before each) until the
    // client goes away or the server stops: an answer that never ends.
    std::string endless = {};
};

// A scripted HTTP server on 127.0.0.1 at a port the system chooses. It records the exact bytes of
// every request (up to and including the empty line that ends its head) and answers each with the
// next scripted reply; a request that finds no reply left gets its connection closed. Stops when
// the object dies.
class LoopbackHttpServer final {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `pathAndQuery`.
    std::string url(const std::string& pathAndQuery = "/") const;

    void reply(ScriptedReply reply);
    // Sends `bytes` in one piece; closes the connection afterwards when `close`.
    void reply(std::string bytes, bool close = false);

    std::vector<std::string> requests() const;
    // For each request, the 1-based number of the connection it came on.
    std::vector<int> connectionOfRequests() const;
    int connectionCount() const;

private:
    struct Connection {
        int fd;
        int number;
        std::string pending;
    };

    void serve();
    void acceptConnection();
    // Sends every byte unless the client goes away or the server stops; false then.
    bool sendAll(int fd, const std::string& bytes) const;
    // Waits `ms`; false when the server stops meanwhile.
    bool pause(int ms) const;
    // Reads what arrived; false when the connection is finished.
    bool receive(Connection& connection);
    bool answer(Connection& connection, const std::string& request);

    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    int port_ = 0;
    std::vector<Connection> connections_;
    mutable std::mutex mutex_;
    std::deque<ScriptedReply> replies_;
    std::vector<std::string> requests_;
    std::vector<int> requestConnections_;
    int connectionCount_ = 0;
    std::thread thread_;
};

} // namespace tidemark::test
