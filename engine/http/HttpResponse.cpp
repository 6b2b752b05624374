#include "engine/http/HttpResponse.h"

#include "engine/http/HeaderText.h"
#include "engine/http/HttpErrors.h"
#include "engine/text/Text.h"
#include "platform/Conversion.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <charconv>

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

// Every line of one answer's head, held to the head's bounds.
class HeadLines final {
public:
    explicit HeadLines(net::BufferedReader& reader)
        : reader_(reader), start_(reader.consumedTotal()) {}

    std::string next() {
        std::string line = reader_.readLine(kMaxLineLength);
        if (++lines_ > kMaxHeadLines)
            throw EAnswerTooLarge("Answer header of more than " + std::to_string(kMaxHeadLines) +
                                  " lines.");
        if (reader_.consumedTotal() - start_ > kMaxHeadBytes)
            throw EAnswerTooLarge("Answer header larger than " +
                                  std::to_string(kMaxHeadBytes / 1024) + " KiB.");
        return line;
    }

private:
    net::BufferedReader& reader_;
    std::size_t start_;
    std::size_t lines_ = 0;
};

ResponseHead readOneHead(HeadLines& lines) {
    ResponseHead head;
    head.statusLine = lines.next();
    head.statusCode = parseStatusCode(head.statusLine);
    for (;;) {
        const std::string line = lines.next();
        if (line.empty())
            return head;
        addHeaderLine(head, line);
    }
}

[[noreturn]] void bodyTooLarge() {
    throw EAnswerTooLarge("Answer body larger than " +
                          std::to_string(kMaxBodyBytes / (1024 * 1024)) + " MiB.");
}

// The size on a chunk's leading line: the text up to the first blank (or the ";" of a chunk
// extension), hexadecimal; 0 when it is no number.
int chunkSize(std::string_view line) {
    const std::string_view digits = line.substr(0, line.find_first_of(" ;"));
    return intOrDefault("$" + std::string(digits), 0);
}

// One body on its way in: appended to `out`, or dropped when `out` is null, and held to
// kMaxBodyBytes from where it starts.
class BodyTransfer final {
public:
    BodyTransfer(net::BufferedReader& reader, std::string* out)
        : reader_(reader), out_(out), start_(reader.consumedTotal()) {}

    // Up to `count` bytes; fewer only at the peer's close.
    std::size_t upTo(std::size_t count) {
        if (out_ == nullptr)
            return reader_.skipUpTo(count);
        out_->reserve(out_->size() + count);
        return reader_.readUpTo(*out_, count);
    }

    // Up to the peer's close; true when the body ended there.
    bool toClose() {
        const std::size_t taken = out_ != nullptr ? reader_.readUpTo(*out_, kMaxBodyBytes + 1)
                                                  : reader_.skipUpTo(kMaxBodyBytes + 1);
        if (taken > kMaxBodyBytes)
            bodyTooLarge();
        return true;
    }

    void chunked() {
        for (int size = chunkSize(line()); size > 0; size = chunkSize(line())) {
            if (used() + static_cast<std::size_t>(size) > kMaxBodyBytes)
                bodyTooLarge();
            if (out_ != nullptr)
                reader_.readExactly(*out_, static_cast<std::size_t>(size));
            else
                reader_.skipExactly(static_cast<std::size_t>(size));
            line();
        }
        line();
    }

private:
    std::size_t used() const { return reader_.consumedTotal() - start_; }

    std::string line() {
        std::string text = reader_.readLine(kMaxLineLength);
        if (used() > kMaxBodyBytes)
            bodyTooLarge();
        return text;
    }

    net::BufferedReader& reader_;
    std::string* out_;
    std::size_t start_;
};

bool transferBody(net::BufferedReader& reader, const ResponseHead& head, std::string* out) {
    if (head.statusCode == 204)
        return false;
    const std::optional<std::uint64_t> length = announcedLength(head);
    BodyTransfer body(reader, out);
    if (length && *length > 0) {
        if (*length > kMaxBodyBytes)
            bodyTooLarge();
        const auto count = static_cast<std::size_t>(*length);
        return body.upTo(count) < count;
    }
    if (text::lowerCased(head.value("Transfer-Encoding")).find("chunked") != std::string::npos) {
        body.chunked();
        return false;
    }
    if (length)
        return false;
    return body.toClose();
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
    HeadLines lines(reader);
    for (;;) {
        ResponseHead head = readOneHead(lines);
        if (onHead)
            onHead(head);
        if (head.statusCode != 100)
            return head;
    }
}

std::optional<std::uint64_t> announcedLength(const ResponseHead& head) {
    if (!head.has("Content-Length"))
        return std::nullopt;
    const std::string text = head.value("Content-Length");
    std::uint64_t length = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    // from_chars takes a leading "-" for signed types only, so this accepts digits alone.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw EInvalidContentLength(text);
    return length;
}

bool readBody(net::BufferedReader& reader, const ResponseHead& head, std::string& out) {
    return transferBody(reader, head, &out);
}

bool skipBody(net::BufferedReader& reader, const ResponseHead& head) {
    return transferBody(reader, head, nullptr);
}

bool allowsKeepAlive(const ResponseHead& head, ProtocolVersion version) {
    const auto says = [&](std::string_view word) {
        return sameTextIgnoringCase(head.value("Connection"), word) ||
               sameTextIgnoringCase(head.value("Proxy-Connection"), word);
    };
    return version == ProtocolVersion::Http10 ? says("keep-alive") : !says("close");
}

} // namespace tidemark::http
