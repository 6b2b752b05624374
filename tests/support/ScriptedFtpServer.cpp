#include "tests/support/ScriptedFtpServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tidemark::test {

namespace {

// Each poll on a socket waits at most this long before stopping_ is checked again.
constexpr int SliceMs = 20;
// This is how long the server waits for the client to accept an active-mode data connection.
constexpr int DataConnectTimeoutMs = 2000;

sockaddr_in loopbackAddress(const std::string& ip, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    // Also used for PORT targets and for the data source address, with any dotted IPv4 text. Port
    // 0 lets bind pick a free port.
    inet_pton(AF_INET, ip.c_str(), &address.sin_addr);
    return address;
}

// False when the client went away; the test sees that on its side.
bool sendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE,
        // which would end the test process. A send cut off by the time limit also returns an error
        // and so counts as the client going away.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// No send may block a test for long, whatever the client does.
void limitSendTime(int fd) {
    // Two seconds. A send blocked longer than this fails, and sendAll treats that as the client
    // being gone.
    const timeval limit{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool startsWith(const std::string& text, const std::string& prefix) {
    // A text shorter than the prefix compares unequal, so it never matches.
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string argumentOf(const std::string& command) {
    const auto blank = command.find(' ');
    // Returns everything after the first blank: "RETR a b.txt" gives "a b.txt". A command with no
    // blank gives empty text.
    return blank == std::string::npos ? std::string() : command.substr(blank + 1);
}

} // namespace

ScriptedFtpServer::ScriptedFtpServer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = loopbackAddress("127.0.0.1", 0);
    socklen_t length = sizeof address;
    // Port 0 was requested, so getsockname reads back the port that bind actually chose. Any
    // failure throws before the thread starts.
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listenFd_, 4) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the scripted FTP server cannot listen");
    port_ = ntohs(address.sin_port);
    // The thread starts last, after port_ is set.
    thread_ = std::thread([this] { serve(); });
}

ScriptedFtpServer::~ScriptedFtpServer() {
    // The thread sees stopping_ at its next poll. join can still wait for a reply delay that is
    // sleeping or a send that is in progress.
    stopping_ = true;
    thread_.join();
    ::close(listenFd_);
}

void ScriptedFtpServer::setAccount(const std::string& user, const std::string& password) {
    std::lock_guard lock(mutex_);
    user_ = user;
    password_ = password;
}

void ScriptedFtpServer::addDirectory(const std::string& path) {
    std::lock_guard lock(mutex_);
    directories_.push_back(path);
}

void ScriptedFtpServer::setFile(const std::string& name, const std::string& bytes) {
    std::lock_guard lock(mutex_);
    files_[name] = bytes;
}

void ScriptedFtpServer::setListing(const std::string& specifier, const std::string& bytes) {
    std::lock_guard lock(mutex_);
    listings_[specifier] = bytes;
}

void ScriptedFtpServer::setReply(const std::string& commandPrefix, const std::string& replyBytes) {
    std::lock_guard lock(mutex_);
    // Canned replies are appended, and answer takes the first one that matches. A later setReply
    // with the same prefix does not replace an earlier one.
    replies_.push_back({commandPrefix, replyBytes, false});
}

void ScriptedFtpServer::setReplyAndClose(const std::string& commandPrefix,
                                         const std::string& replyBytes) {
    std::lock_guard lock(mutex_);
    replies_.push_back({commandPrefix, replyBytes, true});
}

void ScriptedFtpServer::setReplyDelay(const std::string& commandPrefix, int milliseconds) {
    std::lock_guard lock(mutex_);
    // One delay per prefix: a second call replaces the time.
    delays_[commandPrefix] = milliseconds;
}

void ScriptedFtpServer::breakTransfer(const std::string& name, std::size_t bytes) {
    std::lock_guard lock(mutex_);
    breaks_[name] = bytes;
}

void ScriptedFtpServer::streamWithoutEnd(const std::string& name) {
    std::lock_guard lock(mutex_);
    endless_.push_back(name);
}

void ScriptedFtpServer::withholdGreeting() {
    std::lock_guard lock(mutex_);
    greet_ = false;
}

void ScriptedFtpServer::setTransferEndReply(const std::string& replyBytes) {
    std::lock_guard lock(mutex_);
    transferEndReply_ = replyBytes;
}

void ScriptedFtpServer::setDataSourceAddress(const std::string& ip) {
    std::lock_guard lock(mutex_);
    dataSource_ = ip;
}

std::vector<std::string> ScriptedFtpServer::commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

std::vector<std::string> ScriptedFtpServer::commandsOnceThereAre(std::size_t count,
                                                                 int timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Polls every 5 ms through commands(), which copies the list under the lock each time. Once
    // the deadline passes it returns whatever has come, even if that is fewer than `count`.
    while (commands().size() < count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return commands();
}

void ScriptedFtpServer::serve() {
    while (!stopping_) {
        pollfd waiting{listenFd_, POLLIN, 0};
        // A timeout or an error simply loops, which is where stopping_ gets checked.
        if (::poll(&waiting, 1, SliceMs) <= 0)
            continue;
        const int control = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (control < 0)
            continue;
        limitSendTime(control);
        // The session runs on this same thread, so a second client waits in the listen backlog of
        // 4 until this session ends.
        serveSession(control);
        ::close(control);
    }
}

void ScriptedFtpServer::serveSession(int control) {
    // greet_ is copied under the lock, so withholdGreeting applies to sessions that begin after it
    // is called.
    bool greet = true;
    {
        std::lock_guard lock(mutex_);
        greet = greet_;
    }
    if (greet)
        sendAll(control, "220 Scripted FTP server ready.\r\n");
    std::string received;
    while (!stopping_) {
        // Complete buffered lines are answered before reading more, so several commands in one
        // packet are each handled. Dropping a trailing CR makes both CRLF and bare LF line ends
        // work.
        const auto lineEnd = received.find('\n');
        if (lineEnd != std::string::npos) {
            std::string command = received.substr(0, lineEnd);
            received.erase(0, lineEnd + 1);
            if (!command.empty() && command.back() == '\r')
                command.pop_back();
            if (!answer(control, command))
                return;
            continue;
        }
        pollfd waiting{control, POLLIN, 0};
        if (::poll(&waiting, 1, SliceMs) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(control, buffer, sizeof buffer, 0);
        // recv returns 0 once the client has closed. The session then ends, and serve() closes the
        // socket.
        if (n <= 0)
            return;
        received.append(buffer, static_cast<std::size_t>(n));
    }
}

bool ScriptedFtpServer::answer(int control, const std::string& command) {
    std::unique_lock lock(mutex_);
    // Every line is recorded before any delay, canned reply or handler, including lines later
    // answered with 500.
    commands_.push_back(command);
    for (const auto& [prefix, milliseconds] : delays_) {
        if (startsWith(command, prefix)) {
            const int delay = milliseconds;
            // The lock is released while sleeping, so a test can change the script or read
            // commands meanwhile. The loop breaks right after relocking, so at most one delay
            // applies: the first matching prefix in the map's sorted order.
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            lock.lock();
            break;
        }
    }
    // A canned reply replaces the built-in one entirely. With empty bytes the send loop never
    // runs, so nothing is sent.
    for (const CannedReply& reply : replies_) {
        if (startsWith(command, reply.prefix)) {
            sendAll(control, reply.bytes);
            return !reply.close;
        }
    }
    const std::string argument = argumentOf(command);
    if (startsWith(command, "USER ")) {
        pendingUser_ = argument;
        sendAll(control, "331 Password required for " + argument + ".\r\n");
    } else if (startsWith(command, "PASS ")) {
        // The reply depends on the last USER name and this password matching the account. No login
        // state is kept, so later commands are answered either way.
        const bool good = pendingUser_ == user_ && argument == password_;
        sendAll(control, good ? "230 Login successful.\r\n" : "530 Login incorrect.\r\n");
    } else if (startsWith(command, "TYPE ")) {
        sendAll(control, "200 Type set to " + argument + ".\r\n");
    } else if (command == "SYST") {
        sendAll(control, "215 UNIX Type: L8\r\n");
    } else if (startsWith(command, "CWD ")) {
        bool known = false;
        for (const std::string& directory : directories_)
            known = known || directory == argument;
        sendAll(control, known ? "250 Directory changed.\r\n"
                               : "550 " + argument + ": No such directory.\r\n");
    } else if (startsWith(command, "RETR ") &&
               std::find(endless_.begin(), endless_.end(), argument) != endless_.end()) {
        lock.unlock();
        sendEndlessData(control);
    } else if (startsWith(command, "SIZE ")) {
        const bool endless =
            std::find(endless_.begin(), endless_.end(), argument) != endless_.end();
        // An endless name is reported as missing even when setFile gave it bytes.
        const auto file = endless ? files_.end() : files_.find(argument);
        sendAll(control, file == files_.end()
                             ? "550 " + argument + ": No such file.\r\n"
                             : "213 " + std::to_string(file->second.size()) + "\r\n");
    } else if (startsWith(command, "REST ")) {
        // REST is only acknowledged; the offset has no effect on the next RETR.
        sendAll(control, "350 Restarting at " + argument + ".\r\n");
    } else if (startsWith(command, "PORT ")) {
        unsigned h1, h2, h3, h4, p1, p2;
        if (std::sscanf(argument.c_str(), "%u,%u,%u,%u,%u,%u", &h1, &h2, &h3, &h4, &p1, &p2) != 6) {
            sendAll(control, "501 Bad PORT.\r\n");
            // A bad PORT keeps the session open and leaves the earlier data address in place.
            return true;
        }
        dataAddress_ = std::to_string(h1) + "." + std::to_string(h2) + "." + std::to_string(h3) +
                       "." + std::to_string(h4);
        dataPort_ = static_cast<int>(p1 * 256 + p2);
        sendAll(control, "200 PORT command successful.\r\n");
    } else if (startsWith(command, "LIST ")) {
        // operator[] yields empty text for a specifier never set, so LIST then sends an empty
        // listing. A bare "LIST" lacks the blank and gets 500. The listing is copied because
        // sendData runs without the lock.
        const std::string listing = listings_[argument];
        lock.unlock();
        sendData(control, listing, std::string::npos);
    } else if (startsWith(command, "RETR ")) {
        const auto file = files_.find(argument);
        if (file == files_.end()) {
            sendAll(control, "550 " + argument + ": No such file.\r\n");
            return true;
        }
        const std::string bytes = file->second;
        const auto broken = breaks_.find(argument);
        // npos means the file is sent whole. A break count at or beyond the size sends the whole
        // file but still resets the connection.
        const std::size_t breakAfter = broken == breaks_.end() ? std::string::npos : broken->second;
        lock.unlock();
        sendData(control, bytes, breakAfter);
    } else if (command == "QUIT") {
        sendAll(control, "221 Goodbye.\r\n");
        // Returning false ends the session; serve() then closes the control socket.
        return false;
    } else {
        sendAll(control, "500 Unknown command.\r\n");
    }
    return true;
}

void ScriptedFtpServer::sendData(int control, const std::string& bytes, std::size_t breakAfter) {
    // The 150 reply goes out before the connection attempt, because in active mode the server
    // connects after its preliminary reply.
    sendAll(control, "150 Opening data connection.\r\n");
    const int data = openDataConnection();
    if (data < 0) {
        sendAll(control, "425 Can't open data connection.\r\n");
        return;
    }
    if (breakAfter == std::string::npos) {
        sendAll(data, bytes);
        ::close(data);
        // transferEndReply_ is read under the lock because a test may change it meanwhile.
        std::lock_guard lock(mutex_);
        sendAll(control, transferEndReply_);
        return;
    }
    // For example, breakTransfer("f", 10) on a 100-byte file sends bytes 0 to 9 before the reset.
    // The 426 and 226 replies then go out in one write.
    sendAll(data, bytes.substr(0, breakAfter));
    // A zero linger time makes close() reset the connection, as a crashing server would.
    const linger reset{1, 0};
    ::setsockopt(data, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(data);
    sendAll(control, "426 Connection closed; transfer aborted.\r\n226 Abort successful.\r\n");
}

void ScriptedFtpServer::sendEndlessData(int control) {
    sendAll(control, "150 Opening data connection.\r\n");
    const int data = openDataConnection();
    if (data < 0) {
        sendAll(control, "425 Can't open data connection.\r\n");
        return;
    }
    // The stream is sent in 64 KiB blocks. After 1024 blocks, sent equals kEndlessStreamCap
    // exactly, and the loop stops.
    const std::string block(64 * 1024, 'z');
    std::size_t sent = 0;
    while (!stopping_ && sent < kEndlessStreamCap && sendAll(data, block))
        sent += block.size();
    ::close(data);
    std::lock_guard lock(mutex_);
    // The reply shows why the loop ended: reaching the cap gives the normal end reply, while a
    // failed send or stopping gives 426 and 226.
    sendAll(control, sent >= kEndlessStreamCap
                         ? transferEndReply_
                         : "426 Connection closed; transfer aborted.\r\n226 Abort successful.\r\n");
}

int ScriptedFtpServer::openDataConnection() {
    std::string source;
    std::string address;
    int port = 0;
    {
        std::lock_guard lock(mutex_);
        // These values are copied under the lock so the connect can run without holding it.
        source = dataSource_;
        address = dataAddress_;
        port = dataPort_;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Binding to the source address first makes the client see the data connection coming from
    // that address. Port 0 lets the system pick the local port.
    if (!source.empty()) {
        const sockaddr_in local = loopbackAddress(source, 0);
        ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    }
    const sockaddr_in target = loopbackAddress(address, port);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const int started = ::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target);
    pollfd waiting{fd, POLLOUT, 0};
    int failure = 0;
    socklen_t length = sizeof failure;
    // A result of 0 means the connection was made at once. Otherwise the socket must become
    // writable in time with SO_ERROR zero. On any failure the socket is closed and -1 is returned,
    // which the callers answer with 425.
    if (started != 0 &&
        (::poll(&waiting, 1, DataConnectTimeoutMs) <= 0 ||
         ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length) != 0 || failure != 0)) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    limitSendTime(fd);
    return fd;
}

} // namespace tidemark::test
