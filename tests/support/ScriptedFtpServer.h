#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tidemark::test {

// A small FTP server on 127.0.0.1 for tests that need what a real server will not do: odd
// replies, a broken transfer, a data connection from a foreign address. It records every command
// line it receives, serves one control connection at a time, opens active-mode data connections
// to the address of the last PORT, and stops with the object. Plain POSIX sockets, so it never
// runs the program's idle hook on its own thread.
class ScriptedFtpServer final {
public:
    ScriptedFtpServer();
    ~ScriptedFtpServer();
    ScriptedFtpServer(const ScriptedFtpServer&) = delete;
    ScriptedFtpServer& operator=(const ScriptedFtpServer&) = delete;

    int port() const { return port_; }

    // Set up before a client connects. Defaults: account "update"/"secret", no directories, no
    // files, empty listings.
    void setAccount(const std::string& user, const std::string& password);
    void addDirectory(const std::string& path);
    // A file that RETR sends and whose size SIZE reports with 213.
    void setFile(const std::string& name, const std::string& bytes);
    // The data that LIST sends for `specifier`.
    void setListing(const std::string& specifier, const std::string& bytes);
    // The exact bytes sent in reply to every command line that begins with `commandPrefix`, in
    // place of the normal reply; the empty text sends nothing at all.
    void setReply(const std::string& commandPrefix, const std::string& replyBytes);
    // As setReply, then closes the control connection.
    void setReplyAndClose(const std::string& commandPrefix, const std::string& replyBytes);
    // The server waits this long before it answers a command that begins with `commandPrefix`,
    // so a test can act while the client waits.
    void setReplyDelay(const std::string& commandPrefix, int milliseconds);
    // RETR of `name` sends only the first `bytes` bytes, then resets the data connection and
    // replies that the transfer was aborted.
    void breakTransfer(const std::string& name, std::size_t bytes);
    // RETR of `name` streams bytes without end until the client closes the data connection (then
    // the server replies that the transfer was aborted). SIZE reports no size for it. So that a
    // client without any bound still ends, the server stops after kEndlessStreamCap bytes and
    // replies that the transfer is complete.
    void streamWithoutEnd(const std::string& name);
    static constexpr std::size_t kEndlessStreamCap = 64 * 1024 * 1024;
    // The server takes each connection but never sends its greeting; it still records any
    // command line that comes.
    void withholdGreeting();
    // What the server replies once a transfer's data has been sent.
    void setTransferEndReply(const std::string& replyBytes);
    // Data connections are opened from this local address (e.g. "127.0.0.2").
    void setDataSourceAddress(const std::string& ip);

    // Every command line received so far, without its line end.
    std::vector<std::string> commands() const;
    // Waits up to `timeoutMs` until `count` command lines have come (a client that quits does not
    // wait for the server to read its QUIT). Returns the commands received by then.
    std::vector<std::string> commandsOnceThereAre(std::size_t count, int timeoutMs = 2000) const;

private:
    void serve();
    void serveSession(int control);
    // Returns false once the session is over.
    bool answer(int control, const std::string& command);
    void sendData(int control, const std::string& bytes, std::size_t breakAfter);
    void sendEndlessData(int control);
    int openDataConnection();

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;

    mutable std::mutex mutex_;
    std::string user_ = "update";
    std::string password_ = "secret";
    std::vector<std::string> directories_;
    std::map<std::string, std::string> files_;
    std::map<std::string, std::string> listings_;
    struct CannedReply {
        std::string prefix;
        std::string bytes;
        bool close = false;
    };
    std::vector<CannedReply> replies_;
    std::map<std::string, std::size_t> breaks_;
    std::vector<std::string> endless_;
    std::map<std::string, int> delays_;
    bool greet_ = true;
    std::string transferEndReply_ = "226 Transfer complete.\r\n";
    std::string dataSource_;
    std::vector<std::string> commands_;
    std::string dataAddress_;
    int dataPort_ = 0;
    std::string pendingUser_;
};

} // namespace tidemark::test
