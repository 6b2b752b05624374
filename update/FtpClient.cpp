/*
 * Drives an active-mode FTP session. connect opens an IPv4 control connection, reads the greeting,
 * logs in and sets the transfer type; every later command goes through sendCommand and readReply,
 * which drop the connection on socket errors so connected() turns false. Listings and downloads
 * share transfer: it opens a listener, announces it with PORT, sends the command, accepts the
 * server's data connection, hands each received chunk to a sink and then reads the closing reply.
 * The list sink caps the text it keeps, and the get sink writes to a LocalFile while holding the
 * byte count to maxBytes. Whether the server accepts REST is asked once per connection and kept in
 * resumeProbe_.
 */
#include "FtpClient.h"

#include "platform/net/NetErrors.h"
#include "update/FtpPortCommand.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace tidemark::update {

namespace {

constexpr std::size_t DefaultChunkSize = 8192;
constexpr std::size_t MaxChunkSize = 1024 * 1024;

// A size below 1 gives 8192 bytes; any other size is used up to 1 MiB, so 65536 stays 65536 and
// 4000000 becomes 1048576.
std::size_t chunkSize(int recvBufferSize) {
    if (recvBufferSize < 1)
        return DefaultChunkSize;
    return std::min<std::size_t>(static_cast<std::size_t>(recvBufferSize), MaxChunkSize);
}

// The whole refused reply goes into the exception, so its text becomes the message the user reads.
void requireCode(const FtpReply& reply, std::initializer_list<int> accepted) {
    if (!reply.isOneOf(accepted))
        throw EFtpReplyError(reply);
}

// Reads a reply's text as a file size: decimal digits only, within 32 bits; else -1.
int sizeFromReplyText(const FtpReply& reply) {
    // Only the first line counts, and the reader has already cut its "213 " prefix, so "213 1234"
    // arrives as "1234" and yields 1234, while "1.5K" or "12 bytes" give -1.
    std::string text = reply.lines.empty() ? std::string() : reply.lines.front();
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    if (first == std::string::npos)
        return -1;
    text = text.substr(first, last - first + 1);
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
        // Checked after each digit, so a long run of digits is refused before value can overflow;
        // "2147483648" gives -1.
        if (value > 0x7FFFFFFF)
            return -1;
    }
    return static_cast<int>(value);
}

// Opens the target truncated, so no bytes of an older file survive; close() is a separate step so
// that a failure to flush the last bytes is raised instead of being passed over silently by the
// stream's destructor.
class LocalFile final {
public:
    explicit LocalFile(const std::string& path) : path_(path) {
        out_.open(path, std::ios::binary | std::ios::trunc);
        if (!out_)
            throw EFileError("Cannot create file \"" + path + "\". " + std::strerror(errno));
    }
    void write(std::string_view bytes) {
        out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out_)
            throw EFileError("Cannot write to file \"" + path_ + "\".");
    }
    void close() {
        out_.close();
        if (!out_)
            throw EFileError("Cannot write to file \"" + path_ + "\".");
    }

private:
    std::string path_;
    std::ofstream out_;
};

} // namespace

EDownloadTooLarge::EDownloadTooLarge(const std::string& remoteName, std::uint64_t maxBytes)
    : Exception("The server sent more than " + std::to_string(maxBytes) + " bytes for \"" +
                remoteName + "\"; the download was stopped.") {}

// Closes without sending QUIT.
FtpClient::~FtpClient() {
    dropConnection();
}

void FtpClient::connect(int connectTimeoutMs) {
    // Any earlier session is closed first, and the REST probe is reset because the new server may
    // answer it differently.
    dropConnection();
    resumeProbe_ = -1;
    // PORT names an IPv4 address: over IPv6 the session could log in but never transfer.
    control_ =
        net::TcpConnection::open(settings_.host, settings_.port,
                                 connectTimeoutMs == 0 ? DefaultConnectTimeoutMs : connectTimeoutMs,
                                 net::AddressFamily::IPv4);
    // The reader is built on *control_, which is why dropConnection releases replies_ before
    // control_.
    replies_ = std::make_unique<FtpReplyReader>(*control_);
    replies_->setTimeout(settings_.readTimeoutMs);
    // A session that fails to log in is of no use: nothing stays open after a failed connect.
    try {
        requireCode(readReply(), {220});
        login();
        // TYPE must succeed; SYST also accepts 500, so a server that does not know the command
        // does not fail the connect.
        expect(settings_.transferType == TransferType::ASCII ? "TYPE A" : "TYPE I", {200});
        expect("SYST", {200, 215, 500});
    } catch (...) {
        dropConnection();
        throw;
    }
}

void FtpClient::login() {
    // 230 means logged in without a password; 331 asks for PASS, which must then be answered with
    // 230.
    const FtpReply user = expect("USER " + settings_.username, {230, 331});
    if (user.code == 331)
        expect("PASS " + settings_.password, {230});
}

void FtpClient::changeDir(const std::string& path) {
    expect("CWD " + path, {200, 250});
}

int FtpClient::size(const std::string& fileName) {
    // sendCommand rather than expect, so a refused SIZE gives -1 instead of an exception.
    const FtpReply reply = sendCommand("SIZE " + fileName);
    return reply.code == 213 ? sizeFromReplyText(reply) : -1;
}

FtpListing FtpClient::list(const std::string& specifier) {
    std::string data;
    transfer("LIST " + specifier, false, [&data](std::string_view bytes) {
        // Checked before appending, so the text never exceeds MaxListingBytes; the exception ends
        // the transfer in the middle of the data.
        if (data.size() + bytes.size() > MaxListingBytes)
            throw Exception("The server's listing is too long.");
        data.append(bytes);
    });
    return parseListing(data);
}

void FtpClient::get(const std::string& remoteName, const std::string& localPath,
                    std::uint64_t maxBytes) {
    // Overwriting and resuming are both allowed; a file that is already there could only be
    // resumed, and a fresh download must not be appended to an old file.
    requireConnected();
    // With an error code, exists() reports false on a failure instead of throwing.
    std::error_code ignored;
    if (std::filesystem::exists(localPath, ignored) && canResume())
        throw Exception("Destination file already exists.");
    LocalFile file(localPath);
    // written never passes maxBytes, so maxBytes - written in the sink cannot wrap: with maxBytes
    // 100 and 90 written, a 20-byte chunk is refused and the file keeps its 90 bytes.
    std::uint64_t written = 0;
    transfer("RETR " + remoteName, canResume(), [&](std::string_view bytes) {
        // Checked before the bytes reach the disk, so the file never holds more than the bound.
        if (bytes.size() > maxBytes - written)
            throw EDownloadTooLarge(remoteName, maxBytes);
        file.write(bytes);
        written += bytes.size();
    });
    // Reached only after the server's closing reply was accepted; an error while flushing still
    // fails the download.
    file.close();
}

bool FtpClient::connected() const {
    return control_ != nullptr && control_->isOpen();
}

void FtpClient::quit() {
    if (!connected())
        return;
    try {
        // QUIT's answer is never read; the connection is dropped whether the write succeeds or
        // throws, and a failed write still reaches the caller.
        control_->write("QUIT\r\n", settings_.readTimeoutMs);
    } catch (...) {
        dropConnection();
        throw;
    }
    dropConnection();
}

bool FtpClient::canResume() {
    if (resumeProbe_ < 0) {
        // A 350 answer to REST 1 counts as support; REST 0 then moves the restart point back to
        // the start so the next transfer is not cut short. Its reply is not checked.
        resumeProbe_ = sendCommand("REST 1").code == 350 ? 1 : 0;
        sendCommand("REST 0");
    }
    return resumeProbe_ == 1;
}

FtpReply FtpClient::expect(const std::string& command, std::initializer_list<int> accepted) {
    FtpReply reply = sendCommand(command);
    requireCode(reply, accepted);
    return reply;
}

void FtpClient::requireConnected() const {
    if (!connected())
        throw Exception("Not connected.");
}

FtpReply FtpClient::sendCommand(const std::string& command) {
    requireConnected();
    // A line break inside a setting would smuggle a command of its own onto the connection.
    if (command.find_first_of("\r\n") != std::string::npos)
        throw Exception("An FTP command cannot hold a line break.");
    try {
        // Only socket errors drop the connection here, so connected() reports false afterwards.
        control_->write(command + "\r\n", settings_.readTimeoutMs);
    } catch (const ESocketError&) {
        dropConnection();
        throw;
    }
    return readReply();
}

FtpReply FtpClient::readReply() {
    try {
        // Only socket errors and a graceful close drop the connection; any other exception from
        // the reader leaves it open.
        return replies_->read();
    } catch (const ESocketError&) {
        dropConnection();
        throw;
    } catch (const net::EConnClosedGracefully&) {
        dropConnection();
        throw;
    }
}

void FtpClient::transfer(const std::string& command, bool restart, const DataSink& sink) {
    requireConnected();
    // The listener takes the control connection's own local address, so PORT names an address
    // through which the server already reaches this client.
    const std::string localAddress = control_->localAddress().ip;
    net::TcpListener listener(localAddress);
    expect(portCommand(localAddress, listener.localAddress().port), {200});
    // REST 0 must be answered with 350, so a server that keeps restart points sends the file from
    // its first byte.
    if (restart)
        expect("REST 0", {350});
    // The command must be accepted with 125, 150 or 154 before the data connection is awaited; its
    // final reply comes after the data.
    expect(command, {125, 150, 154});
    const std::unique_ptr<net::TcpConnection> data = acceptDataConnection(listener);
    receiveData(*data, sink);
    data->close();
    // If receiving or the sink throws, the data connection is closed by its unique_ptr and the
    // closing reply stays unread.
    finishTransfer();
}

std::unique_ptr<net::TcpConnection> FtpClient::acceptDataConnection(net::TcpListener& listener) {
    // Waits at most readTimeoutMs for the server to connect.
    std::unique_ptr<net::TcpConnection> data = listener.accept(settings_.readTimeoutMs);
    // Anyone who can reach the listening port could otherwise feed us the file.
    const std::string server = control_->peerAddress().ip;
    const std::string peer = data->peerAddress().ip;
    // Addresses are compared as text.
    if (peer != server) {
        data->close();
        throw Exception("Refused a data connection from " + peer + "; the server is at " + server +
                        ".");
    }
    return data;
}

void FtpClient::receiveData(net::TcpConnection& data, const DataSink& sink) {
    std::vector<char> buffer(chunkSize(settings_.recvBufferSize));
    long long total = 0;
    for (;;) {
        const std::size_t received =
            data.read(buffer.data(), buffer.size(), settings_.readTimeoutMs);
        // A read of zero bytes ends the data.
        if (received == 0)
            return;
        sink(std::string_view(buffer.data(), received));
        total += static_cast<long long>(received);
        // The handler gets the running total: after chunks of 8192 and 100 bytes it is called with
        // 8192, then 8292.
        if (onWork_)
            onWork_(WorkMode::Read, total);
    }
}

void FtpClient::finishTransfer() {
    const FtpReply reply = readReply();
    if (reply.isOneOf({426, 450})) {
        // The server gave up on the transfer: whatever arrived is incomplete. Its reason is what
        // the user reads, also from a server that sends no closing reply after it.
        try {
            // Any Exception from this extra read is swallowed, so the first reply's reason is the
            // one raised.
            readReply();
        } catch (const Exception&) {
        }
        throw EFtpReplyError(reply);
    }
    // 225, 226 or 250 complete the transfer; any other code raises EFtpReplyError.
    requireCode(reply, {225, 226, 250});
}

void FtpClient::dropConnection() {
    // Only an open connection is closed, so the method may run again, for example from the
    // destructor after quit().
    if (control_ != nullptr && control_->isOpen())
        control_->close();
    replies_.reset();
    control_.reset();
}

} // namespace tidemark::update
