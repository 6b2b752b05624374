#pragma once

#include "platform/Exceptions.h"
#include "platform/net/BufferedReader.h"
#include "platform/net/Stream.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace tidemark::update {

// One reply of an FTP server: the three-digit code of its first line and the text of its lines.
// A first line without three leading digits gives code 0, which no command accepts.
struct FtpReply {
    int code = 0;
    std::vector<std::string> lines; // each line without its code prefix and without its line end

    // The lines as one text, each followed by CR LF: the message of an error about this reply.
    std::string text() const;
    bool isOneOf(std::initializer_list<int> codes) const;
};

// A reply the command does not accept. The message is the reply's text, so the user reads what
// the server said.
class EFtpReplyError final : public Exception {
public:
    explicit EFtpReplyError(const FtpReply& reply) : Exception(reply.text()), code_(reply.code) {}
    int code() const { return code_; }

private:
    int code_;
};

// Reads the replies of a control connection. Lines end at LF (a CR before it is dropped); blank
// lines between replies are skipped; a line "ddd-..." opens a reply that runs until a line that
// begins with the same code and a blank.
class FtpReplyReader final {
public:
    static constexpr std::size_t MaxLineLength = 16384;
    static constexpr std::size_t MaxReplyLines = 1000;

    explicit FtpReplyReader(net::Stream& stream) : reader_(stream) {}

    // Any one wait for data lasts at most this long (0: no limit).
    void setTimeout(int milliseconds) { reader_.setTimeout(milliseconds); }

    // The next reply. Raises "Read Timeout", "Connection Closed Gracefully." and socket errors of
    // the stream, "Max line length exceeded." for a line longer than MaxLineLength and "The
    // server's reply is too long." past MaxReplyLines lines: a server must not make the client
    // hold unbounded text.
    FtpReply read();

private:
    net::BufferedReader reader_;
};

// The code of a raw reply line, or 0 when it does not begin with three digits.
int replyCodeOf(std::string_view line);

} // namespace tidemark::update
