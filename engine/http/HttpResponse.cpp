#include "engine/http/HttpResponse.h"

#include "engine/http/HeaderText.h"
#include "engine/text/Text.h"
#include "platform/Conversion.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace tidemark::http {

namespace {

int intOrDefault(std::string_view text, int fallback) {
    try {
        return StrToInt(text);
    } catch (const EConvertError&) {
        return fallback;
    }
}

void addHeaderLine(ResponseHead& head, std::string_view line) {
    if (line.front() == ' ' || line.front() == '\t') {
        // A folded line continues the previous header's value.
        if (!head.headers.empty())
            head.headers.back().value += " " + std::string(trimmedBlanks(line));
        return;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return;
    head.headers.push_back({std::string(trimmedBlanks(line.substr(0, colon))),
                            std::string(trimmedBlanks(line.substr(colon + 1)))});
}

ResponseHead readOneHead(net::BufferedReader& reader) {
    ResponseHead head;
    head.statusLine = reader.readLine(kMaxLineLength);
    head.statusCode = parseStatusCode(head.statusLine);
    for (;;) {
        const std::string line = reader.readLine(kMaxLineLength);
        if (line.empty())
            return head;
        addHeaderLine(head, line);
    }
}

// The size on a chunk's leading line: the text up to the first blank (or the ";" of a chunk
// extension), hexadecimal; 0 when it is no number.
int chunkSize(std::string_view line) {
    const std::string_view digits = line.substr(0, line.find_first_of(" ;"));
    return intOrDefault("$" + std::string(digits), 0);
}

void readChunked(net::BufferedReader& reader, std::string& out) {
    for (int size = chunkSize(reader.readLine(kMaxLineLength)); size > 0;
         size = chunkSize(reader.readLine(kMaxLineLength))) {
        reader.readExactly(out, static_cast<std::size_t>(size));
        reader.readLine(kMaxLineLength);
    }
    reader.readLine(kMaxLineLength);
}

} // namespace

std::string ResponseHead::value(std::string_view name) const {
    for (const HttpHeader& header : headers)
        if (sameTextIgnoringCase(header.name, name))
            return header.value;
    return {};
}

bool ResponseHead::has(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const HttpHeader& header) {
        return sameTextIgnoringCase(header.name, name);
    });
}

std::vector<std::string> ResponseHead::values(std::string_view name) const {
    std::vector<std::string> found;
    for (const HttpHeader& header : headers)
        if (sameTextIgnoringCase(header.name, name))
            found.push_back(header.value);
    return found;
}

int parseStatusCode(std::string_view statusLine) {
    const std::size_t blank = statusLine.find(' ');
    if (blank == std::string_view::npos)
        return -1;
    std::string_view code = statusLine.substr(blank + 1);
    code = code.substr(0, code.find(' '));
    if (code.empty() || code.front() == '+')
        return -1;
    int value = -1;
    const auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), value);
    if (error != std::errc() || end != code.data() + code.size())
        return -1;
    return value;
}

ResponseHead readResponseHead(net::BufferedReader& reader,
                              const std::function<void(const ResponseHead&)>& onHead) {
    for (;;) {
        ResponseHead head = readOneHead(reader);
        if (onHead)
            onHead(head);
        if (head.statusCode != 100)
            return head;
    }
}

bool readBody(net::BufferedReader& reader, const ResponseHead& head, std::string& out) {
    if (head.statusCode == 204)
        return false;
    const std::string lengthText = head.value("Content-Length");
    const int length = intOrDefault(lengthText, -1);
    if (length > 0) {
        out.reserve(out.size() + std::min(static_cast<std::size_t>(length), std::size_t{1} << 20));
        return reader.readUpTo(out, static_cast<std::size_t>(length)) <
               static_cast<std::size_t>(length);
    }
    if (text::lowerCased(head.value("Transfer-Encoding")).find("chunked") != std::string::npos) {
        readChunked(reader, out);
        return false;
    }
    if (!lengthText.empty())
        return false;
    reader.readToClose(out);
    return true;
}

bool allowsKeepAlive(const ResponseHead& head, ProtocolVersion version) {
    const auto says = [&](std::string_view word) {
        return sameTextIgnoringCase(head.value("Connection"), word) ||
               sameTextIgnoringCase(head.value("Proxy-Connection"), word);
    };
    return version == ProtocolVersion::Http10 ? says("keep-alive") : !says("close");
}

} // namespace tidemark::http
