#include "FtpReply.h"

#include <algorithm>

namespace tidemark::update {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// "ddd-" or "ddd " (or the bare code) of `code` at the start of `line`.
bool hasCodePrefix(std::string_view line, int code, char separator) {
    if (code == 0 || replyCodeOf(line) != code)
        return false;
    return line.size() == 3 || line[3] == separator;
}

std::string lineText(std::string_view line, int code) {
    if (hasCodePrefix(line, code, '-') || hasCodePrefix(line, code, ' '))
        return std::string(line.substr(std::min<std::size_t>(4, line.size())));
    return std::string(line);
}

bool opensMultiLineReply(std::string_view line) {
    return replyCodeOf(line) != 0 && line.size() > 3 && line[3] == '-';
}

bool isBlank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

} // namespace

int replyCodeOf(std::string_view line) {
    if (line.size() < 3 || !isDigit(line[0]) || !isDigit(line[1]) || !isDigit(line[2]))
        return 0;
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

std::string FtpReply::text() const {
    std::string result;
    for (const std::string& line : lines)
        result += line + "\r\n";
    return result;
}

bool FtpReply::isOneOf(std::initializer_list<int> codes) const {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

void FtpReplyParser::feed(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        if (partialLine_.size() + piece.size() > MaxLineLength + 1)
            throw Exception("Max line length exceeded.");
        partialLine_.append(piece);
        if (end == std::string_view::npos)
            return;
        bytes.remove_prefix(end + 1);
        std::string line = std::move(partialLine_);
        partialLine_.clear();
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > MaxLineLength)
            throw Exception("Max line length exceeded.");
        takeLine(std::move(line));
    }
}

std::optional<FtpReply> FtpReplyParser::next() {
    if (complete_.empty())
        return std::nullopt;
    FtpReply reply = std::move(complete_.front());
    complete_.pop_front();
    return reply;
}

void FtpReplyParser::takeLine(std::string line) {
    if (pending_.empty()) {
        if (isBlank(line))
            return;
        pending_.push_back(std::move(line));
        if (!opensMultiLineReply(pending_.front()))
            finishReply();
        return;
    }
    if (pending_.size() >= MaxReplyLines)
        throw Exception("The server's reply is too long.");
    const bool last = hasCodePrefix(line, replyCodeOf(pending_.front()), ' ');
    pending_.push_back(std::move(line));
    if (last)
        finishReply();
}

void FtpReplyParser::finishReply() {
    FtpReply reply;
    reply.code = replyCodeOf(pending_.front());
    for (const std::string& line : pending_)
        reply.lines.push_back(lineText(line, reply.code));
    pending_.clear();
    complete_.push_back(std::move(reply));
}

} // namespace tidemark::update
