#pragma once

#include "tools/demoengine/DemoSite.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// The demo search engine's HTTP server on POSIX sockets: one thread per connection, keep-alive,
// stopped (and every thread joined) by stop() or the destructor.
namespace tidemark::demo {

class DemoServer final {
public:
    // Binds and starts listening at once; port 0 lets the system choose (see port()). Raises
    // std::runtime_error when the address cannot be bound.
    DemoServer(DemoSite& site, const std::string& address = "127.0.0.1", int port = 0);
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:PORT"
    std::string baseUrl() const;
    void stop();

private:
    struct Worker {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void acceptLoop();
    void serve(int socket);
    bool waitReadable(int socket);
    bool sendAll(int socket, const std::string& bytes);
    void pause(int millis);
    void reapFinishedWorkers();

    DemoSite& site_;
    std::string address_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    std::mutex workersMutex_;
    std::list<std::unique_ptr<Worker>> workers_;
};

} // namespace tidemark::demo
