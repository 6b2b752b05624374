/*
 * Reads FTP replies line by line from a buffered stream and builds FtpReply values from the code
 * and the prefix-stripped lines. replyCodeOf reads a code, hasCodePrefix decides whether a line
 * carries the reply's own code, lineText cuts that prefix, and read decides from the first line
 * whether to keep reading until the closing "ddd " line.
 */
#include "FtpReply.h"

#include <algorithm>

namespace tidemark::update {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// "ddd-" or "ddd " (or the bare code) of `code` at the start of `line`.
bool hasCodePrefix(std::string_view line, int code, char separator) {
    // Code 0 never matches, so the lines of a reply without a code keep their text whole.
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
    // Only a first line with a code and a dash opens a multi-line reply; anything else is a reply
    // of one line.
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

FtpReply FtpReplyReader::read() {
    std::string first;
    // Blank lines are skipped only before a reply starts; inside a multi-line reply they are kept
    // as lines.
    do {
        first = reader_.readLine(MaxLineLength);
    } while (isBlank(first));

    FtpReply reply;
    reply.code = replyCodeOf(first);
    reply.lines.push_back(lineText(first, reply.code));
    if (!opensMultiLineReply(first))
        return reply;
    for (;;) {
        // The first line counts, so a reply holds at most MaxReplyLines lines before the next read
        // is refused.
        if (reply.lines.size() >= MaxReplyLines)
            throw Exception("The server's reply is too long.");
        const std::string line = reader_.readLine(MaxLineLength);
        reply.lines.push_back(lineText(line, reply.code));
        // Closes only on this reply's own code followed by a blank: inside "150-..." a line "226
        // x" is kept as text.
        if (hasCodePrefix(line, reply.code, ' '))
            return reply;
    }
}

} // namespace tidemark::update
