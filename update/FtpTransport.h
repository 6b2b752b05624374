#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// What the FTP client needs of the network: a control connection to the server, and a listening
// socket on which the server opens each data connection (active mode). Behind these sits the
// program's socket layer; tests may put anything else there.
namespace tidemark::update {

struct FtpConnectionOptions {
    int connectTimeoutMs = 0; // 0: the layer's own limit
    int readTimeoutMs = 0;    // any one wait for incoming data; 0: no limit
    int recvBufferSize = 0;   // most bytes taken by one receive; below 1: the layer's default
    int sendBufferSize = 0;
};

class FtpConnection {
public:
    virtual ~FtpConnection() = default;
    // Waits for data at most the read timeout; returns 0 once the peer has closed the connection.
    virtual std::size_t receive(char* buffer, std::size_t size) = 0;
    virtual void send(std::string_view bytes) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Numeric addresses ("127.0.0.1") of both ends.
    virtual std::string localAddress() const = 0;
    virtual std::string peerAddress() const = 0;
};

class FtpListener {
public:
    virtual ~FtpListener() = default;
    virtual int port() const = 0;
    // Waits for the next incoming connection, at most `timeoutMs` (0: no limit).
    virtual std::unique_ptr<FtpConnection> accept(int timeoutMs) = 0;
};

class FtpNetwork {
public:
    virtual ~FtpNetwork() = default;
    virtual std::unique_ptr<FtpConnection> connect(const std::string& host, int port,
                                                   const FtpConnectionOptions& options) = 0;
    // Listens on a free port of `localAddress`.
    virtual std::unique_ptr<FtpListener> listen(const std::string& localAddress,
                                                const FtpConnectionOptions& options) = 0;
};

} // namespace tidemark::update
