#pragma once

#include "platform/Exceptions.h"

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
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

// Cuts the bytes of a control connection into replies. Fed in pieces of any size, it hands out
// every reply as soon as its last line is complete. Lines end at LF (a CR before it is dropped);
// blank lines between replies are skipped; a line "ddd-..." opens a reply that runs until a line
// beginning with the same code and a blank.
class FtpReplyParser final {
public:
    static constexpr std::size_t MaxLineLength = 16384;
    static constexpr std::size_t MaxReplyLines = 1000;

    // Raises Exception("Max line length exceeded.") for a line that is longer than
    // MaxLineLength, and Exception("The server's reply is too long.") for a reply with more than
    // MaxReplyLines lines: a server must not make the client hold unbounded text.
    void feed(std::string_view bytes);
    std::optional<FtpReply> next();
    // Bytes received that do not yet form a complete reply.
    bool hasPartialReply() const { return !pending_.empty() || !partialLine_.empty(); }

private:
    void takeLine(std::string line);
    void finishReply();

    std::string partialLine_;
    std::vector<std::string> pending_; // raw lines of the reply being received
    std::deque<FtpReply> complete_;
};

// The code of a raw reply line, or 0 when it does not begin with three digits.
int replyCodeOf(std::string_view line);

} // namespace tidemark::update
