/*
 * Turns the head of one HTTP request into a DemoRequest with lower-cased header names, a
 * percent-decoded path and decoded query parameters, and turns a DemoAnswer back into wire bytes
 * in its chosen body framing. percentDecoded serves both path and query, but only query parts
 * treat "+" as a space.
 */
#include "tools/demoengine/DemoHttp.h"

#include <cctype>
#include <sstream>

namespace tidemark::demo {

namespace {

std::string lowerCased(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // A trailing '\r' is stripped too, because getline on CRLF input leaves it at the end of each
    // line.
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void parseQuery(const std::string& query, std::map<std::string, std::string>& into) {
    std::size_t start = 0;
    // Running until start passes the size lets the last pair be read without a trailing '&'; empty
    // pieces, as in "a=1&&b=2", are skipped.
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(start, end - start);
        if (!pair.empty()) {
            const auto equals = pair.find('=');
            const std::string name = pair.substr(0, equals);
            // A name without '=' gets an empty value, and emplace keeps the first value of a
            // repeated name, so "q=a+b&q=c&x" yields q "a b" and x "".
            const std::string value = equals == std::string::npos ? "" : pair.substr(equals + 1);
            into.emplace(percentDecoded(name, true), percentDecoded(value, true));
        }
        start = end + 1;
    }
}

const char* statusReason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Unknown";
    }
}

} // namespace

std::string DemoRequest::header(const std::string& lowerName) const {
    const auto found = headers.find(lowerName);
    return found == headers.end() ? std::string() : found->second;
}

std::string DemoRequest::param(const std::string& name) const {
    const auto found = query.find(name);
    return found == query.end() ? std::string() : found->second;
}

bool DemoRequest::wantsKeepAlive() const {
    const std::string connection = lowerCased(header("connection"));
    // HTTP/1.0 closes unless the client asks for keep-alive; any other version stays open unless
    // it asks to close, compared case-insensitively.
    if (version == "HTTP/1.0")
        return connection == "keep-alive";
    return connection != "close";
}

std::string percentDecoded(const std::string& text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A '%' needs two hex digits after it; otherwise, as in "%zz" or a '%' with fewer than two
        // characters after it, it is copied as is. A decoded "%2B" stays '+' because the continue
        // skips the plus test.
        if (c == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += (plusIsSpace && c == '+') ? ' ' : c;
    }
    return out;
}

std::string percentEncoded(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // Unreserved bytes pass through and every other byte becomes %XX in upper-case hex, e.g.
        // "a b" becomes "a%20b".
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

bool parseRequestHead(const std::string& head, DemoRequest& request) {
    std::istringstream lines(head);
    std::string line;
    if (!std::getline(lines, line))
        return false;
    std::istringstream requestLine(trimmed(line));
    // The request line is split on whitespace, so one with fewer than three words fails.
    if (!(requestLine >> request.method >> request.target >> request.version))
        return false;
    while (std::getline(lines, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        // A repeated header name overwrites the earlier value.
        request.headers[lowerCased(trimmed(line.substr(0, colon)))] =
            trimmed(line.substr(colon + 1));
    }
    const auto question = request.target.find('?');
    // With no '?', substr(0, npos) keeps the whole target as the path; a "+" in the path stays a
    // plus.
    request.path = percentDecoded(request.target.substr(0, question), false);
    if (question != std::string::npos)
        parseQuery(request.target.substr(question + 1), request.query);
    return true;
}

std::string serializeAnswer(const DemoAnswer& answer, bool keepAlive) {
    std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " " +
                      (answer.reason.empty() ? statusReason(answer.status) : answer.reason) +
                      "\r\n";
    for (const auto& [name, value] : answer.headers)
        out += name + ": " + value + "\r\n";
    // A close-delimited body ends only when the connection closes, so it forces "Connection:
    // close" even when the client wants keep-alive.
    const bool closes = !keepAlive || answer.framing == BodyFraming::CloseDelimited;
    out += closes ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    switch (answer.framing) {
    case BodyFraming::ContentLength:
        out += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n\r\n" + answer.body;
        break;
    case BodyFraming::Chunked: {
        out += "Transfer-Encoding: chunked\r\n\r\n";
        constexpr std::size_t chunkSize = 4096;
        // A 5000-byte body goes out as a chunk of size "1000" and one of "388" (904 bytes); an
        // empty body sends only the final zero chunk.
        for (std::size_t at = 0; at < answer.body.size(); at += chunkSize) {
            const std::string piece = answer.body.substr(at, chunkSize);
            std::ostringstream size;
            size << std::hex << piece.size();
            out += size.str() + "\r\n" + piece + "\r\n";
        }
        out += "0\r\n\r\n";
        break;
    }
    case BodyFraming::CloseDelimited:
        // No length header is written; the reader takes everything up to the close.
        out += "\r\n" + answer.body;
        break;
    }
    return out;
}

} // namespace tidemark::demo
