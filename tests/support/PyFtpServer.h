#pragma once

#include <filesystem>
#include <string>

#include <sys/types.h>

namespace tidemark::test {

// A real FTP server, pyftpdlib, run by the system's /usr/bin/python3 on 127.0.0.1 at a free port
// with one account ("update"/"secret" unless given) on `root`, and standing in `root` whatever
// folder the test process is in. The server stops with the object.
class PyFtpServer final {
public:
    explicit PyFtpServer(const std::filesystem::path& root, const std::string& user = "update",
                         const std::string& password = "secret");
    ~PyFtpServer();
    PyFtpServer(const PyFtpServer&) = delete;
    PyFtpServer& operator=(const PyFtpServer&) = delete;

    int port() const { return port_; }

private:
    void stop();

    pid_t pid_ = -1;
    int toChild_ = -1;
    int port_ = 0;
};

} // namespace tidemark::test
