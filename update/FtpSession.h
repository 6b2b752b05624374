#pragma once

#include "platform/Exceptions.h"
#include "update/FtpListing.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tidemark::update {

enum class TransferType { ASCII, Binary };
enum class WorkMode { Read, Write };

// A download stopped because the server sent more than it was allowed to: more than the file's
// announced size, or more than any download may hold.
class EDownloadTooLarge final : public Exception {
public:
    EDownloadTooLarge(const std::string& remoteName, std::uint64_t maxBytes);
};

// What a session is set up with before it connects.
struct FtpSettings {
    std::string host;
    int port = 0;
    std::string username;
    std::string password;
    int recvBufferSize = 0; // the data connections use the same sizes
    int sendBufferSize = 0;
    TransferType transferType = TransferType::Binary;
    int readTimeoutMs = 0; // 0: no limit
};

// The FTP operations the script update relies on. Each blocks until done and raises an
// Exception on failure; a refused command raises EFtpReplyError carrying the server's text. After
// a transfer that failed once its data connection was under way, the server's last word on it is
// left unread: the session is then good only for quit().
class FtpSession {
public:
    // Progress of the current transfer: the work mode and the bytes moved so far.
    using WorkHandler = std::function<void(WorkMode, long long)>;

    virtual ~FtpSession() = default;
    virtual void configure(const FtpSettings& settings) = 0;
    virtual void setOnWork(WorkHandler handler) = 0;
    // Connects within `connectTimeoutMs` (0: two minutes), reads the greeting, logs in, sets the
    // transfer type and asks for the system type.
    virtual void connect(int connectTimeoutMs) = 0;
    virtual void changeDir(const std::string& path) = 0;
    // The size the server reports for a file, or -1 when it reports none.
    virtual int size(const std::string& fileName) = 0;
    // The detailed listing of `specifier`.
    virtual FtpListing list(const std::string& specifier) = 0;
    // Writes the server's file into `localPath`, replacing what was there. Once the server sends
    // more than `maxBytes`, stops and raises EDownloadTooLarge; the local file then holds no more
    // than `maxBytes` bytes.
    virtual void get(const std::string& remoteName, const std::string& localPath,
                     std::uint64_t maxBytes) = 0;
    virtual bool connected() const = 0;
    // Sends QUIT without waiting for the answer and closes the connection.
    virtual void quit() = 0;
};

} // namespace tidemark::update
