#include "engine/http/HttpResponse.h"

#include "engine/http/HttpErrors.h"
#include "engine/text/Text.h"
#include "platform/AsciiText.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace tidemark::http {

namespace {

void addHeaderLine(ResponseHead& head, std::string_view line) {
    if (line.front() == ' ' || line.front() == '\t') {
        // A folded line continues the previous header's value.
        if (!head.headers.empty())
            head.headers.back().value += " " + std::string(ascii::trimmedBlanks(line));
        return;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return;
    head.headers.push_back({std::string(ascii::trimmedBlanks(line.substr(0, colon))),
                            std::string(ascii::trimmedBlanks(line.substr(colon + 1)))});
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
// extension), hexadecimal digits within 64 bits. Anything else leaves the end of the body unknown,
// and bytes read on from there could be taken for the next answer.
std::uint64_t chunkSize(const std::string& line) {
    const std::string_view digits = std::string_view(line).substr(0, line.find_first_of(" \t;"));
    std::uint64_t size = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), size, 16);
    // from_chars takes neither a sign nor "0x" for an unsigned base-16 number: digits alone.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        throw EInvalidChunkSize(line);
    return size;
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

    // Reads chunk after chunk up to the size 0 and the line after it. Returns false when the
    // chunks' framing was broken (data not followed by its line end, or trailer lines after the
    // last chunk), so that where the body ends is not certain.
    bool chunked() {
        bool framed = true;
        for (std::uint64_t size = chunkSize(line()); size > 0; size = chunkSize(line())) {
            if (size > kMaxBodyBytes - std::min(used(), kMaxBodyBytes))
                bodyTooLarge();
            if (out_ != nullptr)
                reader_.readExactly(*out_, static_cast<std::size_t>(size));
            else
                reader_.skipExactly(static_cast<std::size_t>(size));
            framed = line().empty() && framed;
        }
        return line().empty() && framed;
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

// Whether the head leaves the body's length in doubt: both a length and a transfer coding, or
// lengths that disagree. The body is read by the rules all the same, but the connection must not
// carry another answer, as its next bytes may belong to this one.
bool lengthInDoubt(const ResponseHead& head) {
    const std::vector<std::string> lengths = head.values("Content-Length");
    if (lengths.empty())
        return false;
    return head.has("Transfer-Encoding") ||
           std::any_of(lengths.begin(), lengths.end(),
                       [&](const std::string& length) { return length != lengths.front(); });
}

// Returns true when the connection cannot carry another answer: the body ended with the peer's
// close, or where it ends is not certain.
bool transferBody(net::BufferedReader& reader, const ResponseHead& head, std::string* out) {
    if (head.statusCode == 204)
        return false;
    const std::optional<std::uint64_t> length = announcedLength(head);
    const bool inDoubt = lengthInDoubt(head);
    BodyTransfer body(reader, out);
    if (length && *length > 0) {
        if (*length > kMaxBodyBytes)
            bodyTooLarge();
        const auto count = static_cast<std::size_t>(*length);
        return body.upTo(count) < count || inDoubt;
    }
    if (text::lowerCased(head.value("Transfer-Encoding")).find("chunked") != std::string::npos)
        return !body.chunked() || inDoubt;
    if (length)
        return inDoubt;
    return body.toClose();
}

} // namespace

std::string ResponseHead::value(std::string_view name) const {
    for (const HttpHeader& header : headers)
        if (ascii::sameIgnoringCase(header.name, name))
            return header.value;
    return {};
}

bool ResponseHead::has(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const HttpHeader& header) {
        return ascii::sameIgnoringCase(header.name, name);
    });
}

std::vector<std::string> ResponseHead::values(std::string_view name) const {
    std::vector<std::string> found;
    for (const HttpHeader& header : headers)
        if (ascii::sameIgnoringCase(header.name, name))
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
        return ascii::sameIgnoringCase(head.value("Connection"), word) ||
               ascii::sameIgnoringCase(head.value("Proxy-Connection"), word);
    };
    return version == ProtocolVersion::Http10 ? says("keep-alive") : !says("close");
}

} // namespace tidemark::http
