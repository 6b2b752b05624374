#pragma once

#include "platform/net/TcpConnection.h"
#include "platform/net/TcpListener.h"
#include "update/FtpReply.h"
#include "update/FtpSession.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace tidemark::update {

// An FTP client in active mode: for each transfer it listens on the control connection's local
// address, tells the server where with PORT, and takes the one data connection the server opens,
// only from the server's own address.
class FtpClient final : public FtpSession {
public:
    static constexpr int DefaultConnectTimeoutMs = 120000;
    static constexpr std::size_t MaxListingBytes = 4 * 1024 * 1024;

    FtpClient() = default;
    ~FtpClient() override;

    void configure(const FtpSettings& settings) override { settings_ = settings; }
    void setOnWork(WorkHandler handler) override { onWork_ = std::move(handler); }
    void connect(int connectTimeoutMs) override;
    void changeDir(const std::string& path) override;
    int size(const std::string& fileName) override;
    FtpListing list(const std::string& specifier) override;
    void get(const std::string& remoteName, const std::string& localPath,
             std::uint64_t maxBytes) override;
    bool connected() const override;
    void quit() override;

private:
    using DataSink = std::function<void(std::string_view)>;

    void login();
    void requireConnected() const;
    FtpReply sendCommand(const std::string& command);
    FtpReply expect(const std::string& command, std::initializer_list<int> accepted);
    FtpReply readReply();
    bool canResume();
    void transfer(const std::string& command, bool restart, const DataSink& sink);
    std::unique_ptr<net::TcpConnection> acceptDataConnection(net::TcpListener& listener);
    void receiveData(net::TcpConnection& data, const DataSink& sink);
    void finishTransfer();
    void dropConnection();

    FtpSettings settings_;
    WorkHandler onWork_;
    std::unique_ptr<net::TcpConnection> control_;
    std::unique_ptr<FtpReplyReader> replies_;
    int resumeProbe_ = -1; // -1 not asked yet, 0 no, 1 yes
};

} // namespace tidemark::update
