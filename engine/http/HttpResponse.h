#pragma once

#include "engine/http/HttpSettings.h"
#include "platform/net/BufferedReader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tidemark::http {

// The longest status or header line the client accepts.
constexpr std::size_t kMaxLineLength = 16384;
// The bounds on one answer, far above any real search result page, so that a server sending
// endless headers, cookies or bodies cannot make the client hold without limit. The head's bounds
// count every line of it, skipped 100 answers and line ends included; the body's counts its bytes
// on the wire, chunk lines included.
constexpr std::size_t kMaxHeadBytes = 256 * 1024;
constexpr std::size_t kMaxHeadLines = 1000;
constexpr std::size_t kMaxBodyBytes = 32 * 1024 * 1024;

struct HttpHeader {
    std::string name;
    std::string value;
};

// The status line and header lines of one answer.
struct ResponseHead {
    std::string statusLine;
    int statusCode = -1;
    std::vector<HttpHeader> headers;

    // The first value of the header `name` (compared without case); empty when there is none.
    std::string value(std::string_view name) const;
    bool has(std::string_view name) const;
    // Every value of the header `name`, in the order received.
    std::vector<std::string> values(std::string_view name) const;
};

// The number after the first blank of a status line up to the next blank; -1 when there is none.
int parseStatusCode(std::string_view statusLine);

// Reads one status line and its header lines up to the empty line. Answers with status 100 are
// skipped; `onHead` sees every head read, the skipped ones included. Raises EAnswerTooLarge past
// kMaxHeadBytes or kMaxHeadLines.
ResponseHead readResponseHead(net::BufferedReader& reader,
                              const std::function<void(const ResponseHead&)>& onHead = {});

// The body length that `head` announces; none without a Content-Length header. Raises
// EInvalidContentLength when its value is not a decimal number that fits in 64 bits.
std::optional<std::uint64_t> announcedLength(const ResponseHead& head);

// Reads the body that follows `head`: by a positive Content-Length (shorter when the peer closes
// first), else chunked when Transfer-Encoding says so, else up to the close when there is no
// Content-Length; nothing for status 204 or a Content-Length of 0. Returns true when the
// connection cannot carry another answer: the body ended with the peer's close, or its end is not
// certain (a head with both a Content-Length and a Transfer-Encoding, or with Content-Lengths that
// disagree; chunk data not followed by its line end; trailer lines after the last chunk). Raises
// EInvalidContentLength as announcedLength does, EInvalidChunkSize for a chunk size that is no
// hexadecimal number within 64 bits, and EAnswerTooLarge for a body past kMaxBodyBytes (at once
// when its Content-Length or a chunk size says so).
bool readBody(net::BufferedReader& reader, const ResponseHead& head, std::string& out);
// Reads the body that follows `head` as readBody does, without keeping it.
bool skipBody(net::BufferedReader& reader, const ResponseHead& head);

// Whether the connection may carry the next request after this answer.
bool allowsKeepAlive(const ResponseHead& head, ProtocolVersion version);

} // namespace tidemark::http
