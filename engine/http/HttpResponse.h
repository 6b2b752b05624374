#pragma once

#include "engine/http/HttpSettings.h"
#include "platform/net/BufferedReader.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tidemark::http {

// The longest status or header line the client accepts.
constexpr std::size_t kMaxLineLength = 16384;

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
// skipped; `onHead` sees every head read, the skipped ones included.
ResponseHead readResponseHead(net::BufferedReader& reader,
                              const std::function<void(const ResponseHead&)>& onHead = {});

// Reads the body that follows `head`: by a positive Content-Length (shorter when the peer closes
// first), else chunked when Transfer-Encoding says so, else up to the close when there is no
// Content-Length; nothing for status 204 or a Content-Length that is not positive. Returns true
// when the body ended with the peer's close.
bool readBody(net::BufferedReader& reader, const ResponseHead& head, std::string& out);

// Whether the connection may carry the next request after this answer.
bool allowsKeepAlive(const ResponseHead& head, ProtocolVersion version);

} // namespace tidemark::http
